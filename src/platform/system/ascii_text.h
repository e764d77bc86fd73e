// Small text helpers over bytes: letter case of the ASCII letters only (every other byte,
// UTF-8 and code page 437 alike, stays as it is) and the trimming of blanks.
#pragma once

#include <string>
#include <string_view>

namespace platform::ascii_text {

// The blanks a trim takes off: spaces only, or spaces and tabs.
inline constexpr std::string_view Spaces = " ";
inline constexpr std::string_view SpacesAndTabs = " \t";

constexpr char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
constexpr char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

std::string UpperAscii(std::string_view text);
std::string LowerAscii(std::string_view text);

// The same bytes but for the letter case of ASCII letters; texts of other lengths differ.
bool SameIgnoringCase(std::string_view a, std::string_view b);

// `text` without the bytes of `blanks` at its start, its end, or both.
std::string_view TrimmedStart(std::string_view text, std::string_view blanks = Spaces);
std::string_view TrimmedEnd(std::string_view text, std::string_view blanks = Spaces);
std::string_view Trimmed(std::string_view text, std::string_view blanks = Spaces);

}  // namespace platform::ascii_text
