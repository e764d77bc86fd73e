// The colour attributes the screens must show, written out as the bytes the tests expect
// (foreground in the low four bits, background above, blink in the top bit).
#pragma once

#include <cstdint>

namespace testsupport::colours {

inline constexpr std::uint8_t Normal = 0x07;          // grey on black
inline constexpr std::uint8_t Subdued = 0x01;         // blue on black
inline constexpr std::uint8_t Hint = 0x02;            // green on black
inline constexpr std::uint8_t Title = 0x04;           // red on black
inline constexpr std::uint8_t Accent = 0x0E;          // yellow on black
inline constexpr std::uint8_t Status = 0x10;          // black on blue
inline constexpr std::uint8_t Select = 0x20;          // black on green
inline constexpr std::uint8_t Prompt = 0x40;          // black on red
inline constexpr std::uint8_t BlinkingYellow = 0x8E;  // blinking yellow on black
inline constexpr std::uint8_t MonoTitle = 0x0F;       // bright white on black
inline constexpr std::uint8_t MonoBar = 0x70;         // black on grey

}  // namespace testsupport::colours
