// Letter case of ASCII letters and the trimming of blanks.
#include "platform/system/ascii_text.h"

#include <algorithm>

namespace platform::ascii_text {

std::string UpperAscii(std::string_view text) {
    std::string upper(text);
    // The char argument picks the constexpr overload from the header, so this is no recursion; the
    // reference changes the copy in place.
    for (char& c : upper) c = UpperAscii(c);
    return upper;
}

std::string LowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = LowerAscii(c);
    return lower;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    // Passing both ends makes a length mismatch compare unequal; without b.end() a shorter `b`
    // would be read past its end.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

std::string_view TrimmedStart(std::string_view text, std::string_view blanks) {
    const std::size_t first = text.find_first_not_of(blanks);
    // With nothing but blanks, or no text, `first` is npos, and substr(npos) would throw.
    return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

std::string_view TrimmedEnd(std::string_view text, std::string_view blanks) {
    const std::size_t last = text.find_last_not_of(blanks);
    // Index to length: "ab  " gives last = 1, so two bytes stay.
    return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

std::string_view Trimmed(std::string_view text, std::string_view blanks) {
    // The result still points into the caller's bytes, which must outlive it.
    return TrimmedEnd(TrimmedStart(text, blanks), blanks);
}

}  // namespace platform::ascii_text
