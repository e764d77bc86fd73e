// What the bulletin board says of the caller: the door-information file's lines, the caller's
// name, security level and minutes left. Read once at start-up, on-line only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "door/state.h"

namespace door {

// Where the board leaves the file when --door-file does not say: the directory "/rbbs" with
// "DORINFO1.DEF" in it, each part of the path found without regard to letter case.
inline constexpr std::string_view DefaultDoorFile = "/rbbs/DORINFO1.DEF";

// The name a board of today gives its door file; read with its own line numbers.
inline constexpr std::string_view Door32FileName = "DOOR32.SYS";

// A line keeps at most this many characters; the rest of a longer line is read past.
inline constexpr std::size_t MaxDoorLineLength = 32767;

// On-line: reads the door file of this run (the --door-file setting, or DefaultDoorFile when it
// is empty) into Caller. Off-line the file is not touched.
void ReadDoorInfo(std::string_view doorFileSetting);

// The door file at `path` (an existing name found without regard to letter case): its first 13
// lines and the caller's values from them. A missing or unreadable file gives empty lines,
// level 0 and 0 minutes.
DoorInfo ReadDoorFile(std::string_view path);

// The first 13 lines of the file at `path`, trimmed of blanks (lines[0] stays empty).
std::array<std::string, DoorInfoLineCount + 1> ReadDoorLines(std::string_view path);

// The door file named by a --door-file setting (DefaultDoorFile when empty), as found on disk.
std::string DoorFilePath(std::string_view setting);

// True when the last part of `path` is DOOR32.SYS (in any letter case).
bool IsDoor32File(std::string_view path);

// `path` with each of its parts matched against the directory it is in without regard to letter
// case, where the exact name does not exist; `path` itself when nothing matches.
std::string FindIgnoringCase(std::string_view path);

}  // namespace door
