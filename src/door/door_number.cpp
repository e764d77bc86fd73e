// Door file numbers worked out on the decimal digits themselves, so "58.5" is exactly a half and
// an exponent of any size is harmless.
#include "door/door_number.h"

#include <algorithm>
#include <string>

namespace door {
namespace {

// Anything above this is beyond the range either way; magnitudes stop growing there.
constexpr long Saturated = 100000;
constexpr long LargestExponent = 1000000;

struct DecimalText {
    bool negative = false;
    std::string digits;  // the digits before and after the decimal point, in order
    long pointAt = 0;    // how many of them are whole-number digits, after the exponent
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t SkipDigits(std::string_view text, std::size_t at) {
    while (at < text.size() && IsDigit(text[at])) ++at;
    return at;
}

// The exponent at `at` ("E", a sign, digits); 0 and `at` unchanged when there is none.
long ScanExponent(std::string_view text, std::size_t& at) {
    std::size_t next = at;
    if (next >= text.size() || (text[next] != 'E' && text[next] != 'e')) return 0;
    ++next;
    const bool negative = next < text.size() && text[next] == '-';
    if (next < text.size() && (text[next] == '-' || text[next] == '+')) ++next;
    const std::size_t end = SkipDigits(text, next);
    if (end == next) return 0;
    long exponent = 0;
    for (std::size_t i = next; i < end; ++i) {
        exponent = std::min(LargestExponent, exponent * 10 + (text[i] - '0'));
    }
    at = end;
    return negative ? -exponent : exponent;
}

// The leading number of `text`; no digits at all when it has none.
DecimalText ScanDecimal(std::string_view text) {
    DecimalText number;
    std::size_t at = text.find_first_not_of(' ');
    if (at == std::string_view::npos) return number;
    if (text[at] == '-' || text[at] == '+') number.negative = text[at++] == '-';
    const std::size_t wholeEnd = SkipDigits(text, at);
    number.digits.assign(text.substr(at, wholeEnd - at));
    number.pointAt = static_cast<long>(number.digits.size());
    at = wholeEnd;
    if (at < text.size() && text[at] == '.') {
        const std::size_t fractionEnd = SkipDigits(text, at + 1);
        number.digits.append(text.substr(at + 1, fractionEnd - at - 1));
        at = fractionEnd;
    }
    if (number.digits.empty()) return DecimalText{};
    number.pointAt += ScanExponent(text, at);
    return number;
}

char DigitAt(const DecimalText& number, long position) {
    if (position < 0 || position >= static_cast<long>(number.digits.size())) return '0';
    return number.digits[static_cast<std::size_t>(position)];
}

// The whole-number part, held at Saturated.
long WholePart(const DecimalText& number) {
    long whole = 0;
    for (long position = 0; position < number.pointAt && whole < Saturated; ++position) {
        whole = std::min(Saturated, whole * 10 + (DigitAt(number, position) - '0'));
    }
    return whole;
}

bool AnyDigitAfter(const DecimalText& number, long position) {
    const long first = std::max(position + 1, 0L);
    for (long i = first; i < static_cast<long>(number.digits.size()); ++i) {
        if (number.digits[static_cast<std::size_t>(i)] != '0') return true;
    }
    return false;
}

// Rounded to the nearest whole number, a half to the even neighbour.
long RoundedMagnitude(const DecimalText& number) {
    const long whole = WholePart(number);
    const char firstFraction = DigitAt(number, number.pointAt);
    const bool moreThanHalf =
        firstFraction > '5' || (firstFraction == '5' && AnyDigitAfter(number, number.pointAt));
    const bool exactlyHalf = firstFraction == '5' && !moreThanHalf;
    if (moreThanHalf || (exactlyHalf && whole % 2 == 1)) return whole + 1;
    return whole;
}

}  // namespace

std::int16_t ReadDoorNumber(std::string_view text) {
    const DecimalText number = ScanDecimal(text);
    if (number.digits.find_first_not_of('0') == std::string::npos) return 0;
    const long magnitude = RoundedMagnitude(number);
    const long value = number.negative ? -magnitude : magnitude;
    return static_cast<std::int16_t>(std::clamp(value, -32768L, 32767L));
}

}  // namespace door
