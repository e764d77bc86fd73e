// The numbers of a door file: the longest leading decimal number of a line, rounded to the
// nearest whole number (halves to even) and held to the signed 16-bit range.
#pragma once

#include <cstdint>
#include <string_view>

namespace door {

// Blanks in front are skipped; then an optional sign, digits with an optional decimal point,
// and an optional exponent ("E" or "e", an optional sign, digits). A text without such a part
// gives 0. Beyond -32768 or 32767 the number is held at the end of the range.
std::int16_t ReadDoorNumber(std::string_view text);

}  // namespace door
