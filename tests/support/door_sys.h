// A DOOR.SYS written out line by line, as a board writes it for a door: the fixture of the
// tests that read the caller's door file.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

// A DOOR.SYS of 52 lines (the long form) or 31 (the short form), with the lines used given.
inline std::string DoorSys(const std::string& port, const std::string& node,
                           const std::string& name, const std::string& level,
                           const std::string& minutes, const std::string& graphics,
                           int lineCount = 52) {
    std::vector<std::string> lines{port,
                                   "38400",
                                   "8",
                                   node,
                                   "38400",
                                   "Y",
                                   "N",
                                   "Y",
                                   "Y",
                                   name,
                                   "SALEM, OR",
                                   "503 555-0100",
                                   "503 555-0101",
                                   "SECRET",
                                   level,
                                   "12",
                                   "01/02/26",
                                   "3600",
                                   minutes,
                                   graphics,
                                   "24",
                                   "N",
                                   "1",
                                   "1",
                                   "12/31/99",
                                   "7",
                                   "Z",
                                   "0",
                                   "0",
                                   "0",
                                   "9999"};
    while (static_cast<int>(lines.size()) < lineCount) lines.push_back("X");
    lines.resize(static_cast<std::size_t>(lineCount));
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

}  // namespace testsupport
