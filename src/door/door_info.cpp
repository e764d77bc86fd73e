// Reading the door-information file byte by byte into its 13 lines, and the caller's values
// from the lines each kind of door file keeps them on.
#include "door/door_info.h"

#include <algorithm>
#include <filesystem>

#include "door/door_number.h"
#include "platform/directory.h"
#include "platform/files.h"
#include "screen/run_mode.h"

namespace door {
namespace {

constexpr int CarriageReturn = 13;
constexpr int LineFeed = 10;
constexpr int EndOfFileMark = 26;

// Which lines hold the caller's values. A last-name line of 0: the first-name line holds the
// whole name, which is split at its first blank.
struct DoorFileLayout {
    int firstNameLine;
    int lastNameLine;
    int securityLevelLine;
    int minutesLeftLine;
};

constexpr DoorFileLayout DorinfoLayout{7, 8, 11, 12};
constexpr DoorFileLayout Door32Layout{6, 0, 8, 9};

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return Lower(x) == Lower(y); });
}

std::string TrimBlanks(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool Exists(const std::filesystem::path& path) {
    return platform::directory::Exists(path.string());
}

// The entry of `directory` named `name` without regard to letter case, if there is one.
std::filesystem::path MatchInDirectory(const std::filesystem::path& directory,
                                       const std::string& name) {
    const std::filesystem::path exact = directory / name;
    if (Exists(exact)) return exact;
    for (const auto& entry : platform::directory::ListDirectory(directory.string())) {
        if (SameIgnoringCase(entry.name, name)) return directory / entry.name;
    }
    return {};
}

void SplitRealName(const std::string& realName, DoorInfo& info) {
    const std::size_t blank = realName.find(' ');
    info.UserFirstName = realName.substr(0, blank);
    if (blank != std::string::npos) info.UserLastName = TrimBlanks(realName.substr(blank));
}

}  // namespace

std::string FindIgnoringCase(std::string_view path) {
    const std::filesystem::path wanted(path);
    if (wanted.empty() || Exists(wanted)) return std::string(path);
    std::filesystem::path found = wanted.is_absolute() ? wanted.root_path() : ".";
    for (const auto& part : wanted.relative_path()) {
        found = MatchInDirectory(found, part.string());
        if (found.empty()) return std::string(path);
    }
    return wanted.is_absolute() ? found.string() : found.lexically_normal().string();
}

std::string DoorFilePath(std::string_view setting) {
    const std::string path = FindIgnoringCase(setting.empty() ? DefaultDoorFile : setting);
    // A bare name is of the current directory, where the board started the door, never of the
    // data directory (--dir).
    return path.find('/') == std::string::npos ? "./" + path : path;
}

bool IsDoor32File(std::string_view path) {
    return SameIgnoringCase(std::filesystem::path(path).filename().string(), Door32FileName);
}

std::array<std::string, DoorInfoLineCount + 1> ReadDoorLines(std::string_view path) {
    std::array<std::string, DoorInfoLineCount + 1> lines;
    if (!platform::directory::IsRegularFile(std::string(path)))
        return lines;  // a pipe or a device would never end
    const platform::files::FileNumber file = platform::files::OpenByteFile(path);
    if (file == 0) return lines;
    int lineNumber = 1;
    int byte = 0;
    // Past line 13 nothing more could be kept, so the reading stops there.
    while (lineNumber <= DoorInfoLineCount && (byte = platform::files::ReadByte(file)) >= 0) {
        if (byte == CarriageReturn || byte == EndOfFileMark) continue;
        if (byte == LineFeed) {
            ++lineNumber;
        } else if (lines[lineNumber].size() < MaxDoorLineLength) {
            lines[lineNumber].push_back(static_cast<char>(byte));
        }
    }
    platform::files::CloseFile(file);
    for (std::string& line : lines) line = TrimBlanks(line);
    return lines;
}

DoorInfo ReadDoorFile(std::string_view path) {
    DoorInfo info;
    info.lines = ReadDoorLines(path);
    const DoorFileLayout& layout = IsDoor32File(path) ? Door32Layout : DorinfoLayout;
    info.MinutesLeft = ReadDoorNumber(info.lines[layout.minutesLeftLine]);
    info.SecurityLevel = ReadDoorNumber(info.lines[layout.securityLevelLine]);
    if (layout.lastNameLine == 0) {
        SplitRealName(info.lines[layout.firstNameLine], info);
    } else {
        info.UserFirstName = info.lines[layout.firstNameLine];
        info.UserLastName = info.lines[layout.lastNameLine];
    }
    return info;
}

void ReadDoorInfo(std::string_view doorFileSetting) {
    if (!screen::IsOnline()) return;
    Caller = ReadDoorFile(DoorFilePath(doorFileSetting));
}

}  // namespace door
