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

// The names boards of today give their door files; each is read with its own line numbers.
inline constexpr std::string_view Door32FileName = "DOOR32.SYS";
inline constexpr std::string_view DoorSysFileName = "DOOR.SYS";
// The RBBS-PC name, one file a node: DORINFO1.DEF, DORINFO2.DEF, ... (and DORINFO.DEF).
inline constexpr std::string_view DorinfoFilePattern = "DORINFO*.DEF";

// A line keeps at most this many characters; the rest of a longer line is read past.
inline constexpr std::size_t MaxDoorLineLength = 32767;

// On-line: reads the door file of this run (the --door-file setting, or DefaultDoorFile when it
// is empty) into Caller. Off-line the file is not touched.
void ReadDoorInfo(std::string_view doorFileSetting);

// The door file at `path` (an existing name found without regard to letter case): its first 52
// lines and the caller's values from the lines its format keeps them on. A missing or unreadable
// file gives empty lines, level 0 and 0 minutes; a file of an unknown name, or whose lines do
// not fit its format, is read as a DORINFO1.DEF would be but with level 0. Either way `problem`
// says so.
DoorInfo ReadDoorFile(std::string_view path);

// The format of the door file at `path`, from its last part in any letter case.
DoorFileFormat FormatOfDoorFile(std::string_view path);

// The first 52 lines of the file at `path`, trimmed of blanks (lines[0] stays empty).
std::array<std::string, DoorInfoLineCount + 1> ReadDoorLines(std::string_view path);

// The door file named by a --door-file setting (DefaultDoorFile when empty), as found on disk.
std::string DoorFilePath(std::string_view setting);

// True when the last part of `path` is DOOR32.SYS (in any letter case).
bool IsDoor32File(std::string_view path);

// `path` with each of its parts matched against the directory it is in without regard to letter
// case, where the exact name does not exist; `path` itself when nothing matches.
std::string FindIgnoringCase(std::string_view path);

}  // namespace door
