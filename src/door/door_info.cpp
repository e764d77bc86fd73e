// Reading the door-information file byte by byte into its lines, and the caller's values from
// the lines each kind of door file keeps them on.
#include "door/door_info.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "door/door_number.h"
#include "platform/system/ascii_text.h"
#include "platform/system/directory.h"
#include "platform/system/door32_file.h"
#include "platform/system/files.h"
#include "screen/run_mode.h"

namespace door {

using platform::ascii_text::LowerAscii;
using platform::ascii_text::SameIgnoringCase;
using platform::ascii_text::Trimmed;

namespace {

constexpr int CarriageReturn = 13;
constexpr int LineFeed = 10;
constexpr int EndOfFileMark = 26;

// Which lines hold the caller's values. A last-name line of 0: the first-name line holds the
// whole name, which is split at its first blank. A node line of 0: the node is the number in
// the file's name. The lines that must be numbers for a file to be taken as of its format.
struct DoorFileLayout {
    DoorFileFormat format;
    int firstNameLine;
    int lastNameLine;
    int securityLevelLine;
    int minutesLeftLine;
    int nodeLine;
    int graphicsLine;
    std::array<int, 3> numberLines;
};

// DORINFO1.DEF: 7 first name, 8 last name, 10 graphics (0 none, 1 and up ANSI), 11 level,
// 12 minutes left. DOOR.SYS: 1 "COMn:", 4 node, 10 full name, 15 level, 19 minutes left,
// 20 graphics ("GR" ANSI, "NG" none). DOOR32.SYS: from its table of lines (the emulation: 0
// ASCII, 1 and up ANSI and beyond).
constexpr int Door32(platform::door32_file::Door32Line line) {
    return platform::door32_file::NumberOf(line);
}
using platform::door32_file::Door32Line;
constexpr std::array<DoorFileLayout, 3> Layouts{{
    {DoorFileFormat::Dorinfo, 7, 8, 11, 12, 0, 10, {11, 12, 11}},
    {DoorFileFormat::DoorSys, 10, 0, 15, 19, 4, 20, {4, 15, 19}},
    {DoorFileFormat::Door32,
     Door32(Door32Line::RealName),
     0,
     Door32(Door32Line::SecurityLevel),
     Door32(Door32Line::MinutesLeft),
     Door32(Door32Line::Node),
     Door32(Door32Line::Emulation),
     {Door32(Door32Line::ConnectionType), Door32(Door32Line::SecurityLevel),
      Door32(Door32Line::MinutesLeft)}},
}};

const DoorFileLayout& LayoutOf(DoorFileFormat format) {
    for (const DoorFileLayout& layout : Layouts)
        if (layout.format == format) return layout;
    return Layouts.front();  // an unknown file is read as a DORINFO1.DEF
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

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A door file number: digits, after a sign and a decimal point if there are any.
bool IsNumberLine(std::string_view text) {
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
    if (!text.empty() && text.front() == '.') text.remove_prefix(1);
    return !text.empty() && IsDigit(text.front());
}

// DOOR.SYS line 1 names the port: "COM1:", "COM0:" for a local or network caller.
bool IsPortLine(std::string_view text) {
    return text.size() >= 4 && SameIgnoringCase(text.substr(0, 3), "COM") && IsDigit(text[3]);
}

bool FitsLayout(const std::array<std::string, DoorInfoLineCount + 1>& lines,
                const DoorFileLayout& layout) {
    for (const int line : layout.numberLines)
        if (!IsNumberLine(lines[line])) return false;
    return layout.format != DoorFileFormat::DoorSys || IsPortLine(lines[1]);
}

Graphics GraphicsOf(DoorFileFormat format, const std::string& text) {
    if (format == DoorFileFormat::DoorSys) {
        if (SameIgnoringCase(text, "GR") || SameIgnoringCase(text, "RIP")) return Graphics::Ansi;
        if (SameIgnoringCase(text, "NG") || SameIgnoringCase(text, "7E")) return Graphics::Plain;
        return Graphics::Unknown;
    }
    if (!IsNumberLine(text)) return Graphics::Unknown;
    return ReadDoorNumber(text) > 0 ? Graphics::Ansi : Graphics::Plain;
}

// A node is 1 to 9999, as --node allows; any other number in a door file says nothing.
constexpr int HighestNode = 9999;

int NodeOrNone(int node) { return node >= 1 && node <= HighestNode ? node : 0; }

// Boards of more than nine nodes name node 10's file DORINFO0.DEF and go on with letters from
// node 11: DORINFOA.DEF, DORINFOB.DEF, ... (in either letter case).
constexpr int NodeOfZero = 10;
constexpr int NodeOfFirstLetter = 11;

// The node of a one-character mark after DORINFO: a digit, 0 for node 10, or a letter; 0 when
// the mark is none of these.
int NodeOfMark(char mark) {
    mark = LowerAscii(mark);
    if (mark == '0') return NodeOfZero;
    if (IsDigit(mark)) return mark - '0';
    if (mark >= 'a' && mark <= 'z') return NodeOfFirstLetter + (mark - 'a');
    return 0;
}

// The node in a DORINFO file's name: DORINFO3.DEF, DORINFO0.DEF, DORINFOA.DEF, DORINFO12.DEF or
// DORINFO.3; 0 when it has none.
int NodeInName(std::string_view path) {
    const std::string name = std::filesystem::path(path).filename().string();
    constexpr std::string_view Front = "DORINFO";
    constexpr std::string_view Extension = ".DEF";
    if (name.size() <= Front.size() || !SameIgnoringCase(name.substr(0, Front.size()), Front)) {
        return 0;
    }
    if (name.size() == Front.size() + 1 + Extension.size() &&
        SameIgnoringCase(name.substr(Front.size() + 1), Extension)) {
        return NodeOfMark(name[Front.size()]);
    }
    std::size_t at = Front.size() + (name[Front.size()] == '.' ? 1 : 0);
    int node = 0;
    for (; at < name.size() && IsDigit(name[at]) && node < 100000; ++at)
        node = node * 10 + (name[at] - '0');
    return node;
}

// The file as its lines; nothing when it cannot be read.
std::optional<std::array<std::string, DoorInfoLineCount + 1>> ReadLinesOf(std::string_view path);

void SplitRealName(const std::string& realName, DoorInfo& info) {
    const std::size_t blank = realName.find(' ');
    info.userFirstName = realName.substr(0, blank);
    if (blank != std::string::npos)
        info.userLastName = std::string(Trimmed(realName.substr(blank)));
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
    return FormatOfDoorFile(path) == DoorFileFormat::Door32;
}

DoorFileFormat FormatOfDoorFile(std::string_view path) {
    const std::string name = std::filesystem::path(path).filename().string();
    if (SameIgnoringCase(name, Door32FileName)) return DoorFileFormat::Door32;
    if (SameIgnoringCase(name, DoorSysFileName)) return DoorFileFormat::DoorSys;
    if (platform::directory::MatchesPattern(name, DorinfoFilePattern) ||
        platform::directory::MatchesPattern(name, "DORINFO.*")) {
        return DoorFileFormat::Dorinfo;
    }
    return DoorFileFormat::Unknown;
}

std::array<std::string, DoorInfoLineCount + 1> ReadDoorLines(std::string_view path) {
    return ReadLinesOf(path).value_or(std::array<std::string, DoorInfoLineCount + 1>{});
}

namespace {

std::optional<std::array<std::string, DoorInfoLineCount + 1>> ReadLinesOf(std::string_view path) {
    std::array<std::string, DoorInfoLineCount + 1> lines;
    if (!platform::directory::IsRegularFile(std::string(path)))
        return std::nullopt;  // a pipe or a device would never end
    const platform::files::FileNumber file = platform::files::OpenByteFile(path);
    if (file == 0) return std::nullopt;
    int lineNumber = 1;
    int byte = 0;
    // Past the last line kept nothing more could be kept, so the reading stops there.
    while (lineNumber <= DoorInfoLineCount && (byte = platform::files::ReadByte(file)) >= 0) {
        if (byte == CarriageReturn || byte == EndOfFileMark) continue;
        if (byte == LineFeed) {
            ++lineNumber;
        } else if (lines[lineNumber].size() < MaxDoorLineLength) {
            lines[lineNumber].push_back(static_cast<char>(byte));
        }
    }
    platform::files::CloseFile(file);
    for (std::string& line : lines) line = std::string(Trimmed(line));
    return lines;
}

// What the sysop is told about a door file that is not what it should be.
std::string Problem(std::string_view path, std::string_view what) {
    std::string shown;
    for (const char c : path.substr(0, 200)) shown += (c < ' ' || c > '~') ? '?' : c;
    return "the door file " + shown + " " + std::string(what);
}

}  // namespace

DoorInfo ReadDoorFile(std::string_view path) {
    DoorInfo info;
    info.format = FormatOfDoorFile(path);
    const std::optional<std::array<std::string, DoorInfoLineCount + 1>> lines = ReadLinesOf(path);
    if (!lines) {
        info.problem =
            platform::Failure(Problem(path, "cannot be read; the caller has security level 0"));
        return info;
    }
    info.lines = *lines;
    info.readable = true;
    const DoorFileLayout& layout = LayoutOf(info.format);
    info.minutesLeft = ReadDoorNumber(info.lines[layout.minutesLeftLine]);
    info.securityLevel = ReadDoorNumber(info.lines[layout.securityLevelLine]);
    if (layout.lastNameLine == 0) {
        SplitRealName(info.lines[layout.firstNameLine], info);
    } else {
        info.userFirstName = info.lines[layout.firstNameLine];
        info.userLastName = info.lines[layout.lastNameLine];
    }
    info.node = NodeOrNone(layout.nodeLine == 0 ? NodeInName(path)
                                                : ReadDoorNumber(info.lines[layout.nodeLine]));
    info.graphics = GraphicsOf(layout.format, info.lines[layout.graphicsLine]);
    if (info.format == DoorFileFormat::Unknown) {
        info.problem = platform::BadData(Problem(path,
                                                 "is not named DORINFO<n>.DEF, DOOR.SYS or "
                                                 "DOOR32.SYS; it is read as a DORINFO1.DEF"));
    } else if (!FitsLayout(info.lines, layout)) {
        info.securityLevel = 0;
        info.problem = platform::BadData(Problem(path,
                                                 "does not have the lines of its format; the "
                                                 "caller has security level 0"));
    }
    return info;
}

void ReadDoorInfo(std::string_view doorFileSetting) {
    if (!screen::IsOnline()) return;
    State.caller = ReadDoorFile(DoorFilePath(doorFileSetting));
}

}  // namespace door
