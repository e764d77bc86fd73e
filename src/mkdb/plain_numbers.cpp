// Plain numbers: checked character by character first, so that from_chars never sees a sign,
// an exponent, "inf" or "nan".
#include "mkdb/plain_numbers.h"

#include <algorithm>
#include <charconv>

namespace mkdb {

// Empty text is refused, since all_of alone would accept it.
bool IsAllDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<long long> ParseWholeNumber(std::string_view text) {
    long long value = 0;
    const char* end = text.data() + text.size();
    // With only digits present, the one way from_chars can fail is a number too large for long
    // long.
    if (!IsAllDigits(text) || std::from_chars(text.data(), end, value).ec != std::errc())
        return std::nullopt;
    return value;
}

std::optional<double> ParseDecimal(std::string_view text) {
    // Without a point, substr takes the whole text and the fraction stays empty.
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    // Either side of the point may be empty but not both: "2." and ".5" pass, "." does not. In
    // "1.2.3" the fraction is "2.3", which is not all digits.
    const bool plain = (whole.empty() || IsAllDigits(whole)) &&
                       (fraction.empty() || IsAllDigits(fraction)) &&
                       whole.size() + fraction.size() > 0;
    double value = 0;
    const char* end = text.data() + text.size();
    if (!plain || std::from_chars(text.data(), end, value).ec != std::errc()) return std::nullopt;
    return value;
}

}  // namespace mkdb
