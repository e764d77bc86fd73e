// The directory scan over the search area of the database state: the matching files taken in
// name order when the scan starts, each with the name it is shown under, handed out one by one.
#include "database/directory_scan.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "database/state.h"
#include "platform/system/ascii_text.h"
#include "platform/system/directory.h"
#include "platform/system/files.h"
#include "platform/terminal/cp437.h"

namespace database {

using platform::ascii_text::SameIgnoringCase;
using platform::ascii_text::UpperAscii;

namespace {

constexpr std::int16_t AttributeDirectory = 0x10;
constexpr std::int16_t AttributeHidden = 0x02;
constexpr std::int16_t AttributeArchive = 0x20;

// ---- Shown names ----------------------------------------------------------------------------

// A name as code page 437 shows it. A name whose bytes are UTF-8 is converted character by
// character; `exact` turns false where code page 437 has no such character ("_" stands in).
// Other names are taken as code page 437 bytes already.
std::string InCodePage437(std::string_view name, bool& exact) {
    exact = true;
    std::string converted;
    for (std::size_t position = 0; position < name.size();) {
        const auto code = platform::cp437::DecodeUtf8(name, position);
        if (!code) return std::string(name);
        const auto character = platform::cp437::FromCodePoint(*code);
        exact = exact && character.has_value();
        converted += character ? static_cast<char>(*character) : '_';
    }
    return converted;
}

// The characters a DOS short name keeps: letters in upper case; blanks and dots dropped; the
// characters DOS forbids in names as "_".
std::string ShortNamePart(std::string_view part, std::size_t longest) {
    constexpr std::string_view Forbidden = "\\\"*+,/:;<=>?[]|";
    std::string kept;
    for (const char c : part) {
        if (kept.size() == longest) break;
        if (c == ' ' || c == '.') continue;
        const bool control = static_cast<unsigned char>(c) < 0x20;
        kept += (control || Forbidden.find(c) != std::string_view::npos) ? '_' : UpperAscii(c);
    }
    return kept;
}

// What comes before the extension: the name up to its last dot (the whole name without one).
std::string_view StemOf(std::string_view name) { return name.substr(0, name.rfind('.')); }

// The DOS short name of number `number`: up to 8 characters of the name ending in "~number",
// a dot and up to 3 characters of the extension (PORTLAND2024.HMS, 1: PORTLA~1.HMS).
std::string ShortName(std::string_view name, int number) {
    const std::size_t dot = name.rfind('.');
    const std::string tail = "~" + std::to_string(number);
    std::string shortName = ShortNamePart(name.substr(0, dot), 8 - tail.size()) + tail;
    if (dot != std::string_view::npos) shortName += "." + ShortNamePart(name.substr(dot + 1), 3);
    return shortName;
}

bool Taken(const std::vector<std::string>& stems, const std::string& stem) {
    return std::find(stems.begin(), stems.end(), stem) != stems.end();
}

// Names that fit the 12-character field and have every character in code page 437 are shown as
// they are; every other one gets the first short name whose stem no file of the directory has
// (so that the other file of its pair, whatever it is called, cannot be confused with a real
// file). A converted name that another file's name already reads as gets a short name too.
// Numbers are given in name order.
void GiveShownNames(std::vector<ScanMatch>& matches,
                    const std::vector<platform::directory::FileFacts>& directory) {
    std::vector<std::string> stemsTaken;
    for (const auto& file : directory) stemsTaken.push_back(UpperAscii(StemOf(file.name)));
    for (ScanMatch& match : matches) {
        bool exact = true;
        const std::string shown = InCodePage437(match.file.name, exact);
        const bool fits = exact && shown.size() <= static_cast<std::size_t>(EntryNameWidth);
        const bool converted = shown != match.file.name;
        if (fits && !(converted && Taken(stemsTaken, UpperAscii(StemOf(shown))))) {
            match.shownName = shown;
            continue;
        }
        for (int number = 1;; ++number) {
            std::string candidate = ShortName(shown, number);
            const std::string stem(StemOf(candidate));
            if (Taken(stemsTaken, stem)) continue;
            stemsTaken.push_back(stem);
            match.shownName = std::move(candidate);
            break;
        }
    }
}

void RememberRenamed(const std::vector<ScanMatch>& matches) {
    std::vector<ShownAs>& renamed = State.searchArea.renamed;
    renamed.clear();
    for (const ScanMatch& match : matches) {
        const std::string& disk = match.file.name;
        if (match.shownName == disk || disk.size() < 3 || match.shownName.size() < 3) continue;
        renamed.push_back({match.shownName.substr(0, match.shownName.size() - 3),
                           disk.substr(0, disk.size() - 3)});
    }
}

void PutNumber16(DirectoryEntry& entry, int offset, int value) {
    entry[offset] = static_cast<char>(value & 0xFF);
    entry[offset + 1] = static_cast<char>((value >> 8) & 0xFF);
}

void PutTwoDigits(DirectoryEntry& entry, int offset, int value) {
    entry[offset] = static_cast<char>('0' + (value / 10) % 10);
    entry[offset + 1] = static_cast<char>('0' + value % 10);
}

void FormatEntry(const ScanMatch& match, DirectoryEntry& entry) {
    const platform::directory::FileFacts& file = match.file;
    const std::string& name = match.shownName;
    entry.fill(0);
    for (int i = 0; i < EntryNameWidth; ++i) {
        entry[EntryNameOffset + i] =
            i < static_cast<int>(name.size()) ? name[static_cast<std::size_t>(i)] : ' ';
    }
    PutTwoDigits(entry, EntryDateOffset, file.month);
    entry[EntryDateOffset + 2] = '/';
    PutTwoDigits(entry, EntryDateOffset + 3, file.day);
    entry[EntryDateOffset + 5] = '/';
    PutTwoDigits(entry, EntryDateOffset + 6, file.year % 100);
    PutTwoDigits(entry, EntryTimeOffset, file.hour);
    entry[EntryTimeOffset + 2] = ':';
    PutTwoDigits(entry, EntryTimeOffset + 3, file.minute);
    for (int i = 0; i < 4; ++i) {
        entry[EntrySizeOffset + i] = static_cast<char>((file.size >> (8 * i)) & 0xFF);
    }
    PutNumber16(entry, EntryAttributesOffset,
                file.directory ? AttributeDirectory : AttributeArchive);
    PutNumber16(entry, EntryMonthOffset, file.month);
    PutNumber16(entry, EntryDayOffset, file.day);
    PutNumber16(entry, EntryYearOffset, file.year - 1900);
    PutNumber16(entry, EntryHourOffset, file.hour);
    PutNumber16(entry, EntryMinuteOffset, file.minute);
}

bool Wanted(const platform::directory::FileFacts& file, std::string_view pattern,
            std::int16_t attributeMask) {
    if (file.directory && !(attributeMask & AttributeDirectory)) return false;
    if (file.hidden && !(attributeMask & AttributeHidden)) return false;
    if (!file.directory && !file.regular) return false;  // devices, sockets, broken links
    return platform::directory::MatchesPattern(file.name, pattern);
}

}  // namespace

std::int16_t FindFirstEntry(DirectoryEntry& entry, std::string_view pattern,
                            std::int16_t attributeMask) {
    if (pattern.empty() || pattern.back() != '\0') return ScanBadPattern;
    pattern.remove_suffix(1);
    State.searchArea = SearchArea{};
    // The scan is of the data directory, where the databases are.
    const std::string& scanDirectory = platform::files::DataDirectory();
    const auto files = platform::directory::ListDirectory(scanDirectory);
    if (files.empty() && !platform::directory::CanRead(scanDirectory)) return ScanPathNotFound;
    for (const auto& file : files) {
        if (Wanted(file, pattern, attributeMask)) State.searchArea.matches.push_back({file, {}});
    }
    GiveShownNames(State.searchArea.matches, files);
    RememberRenamed(State.searchArea.matches);
    if (State.searchArea.matches.empty()) return ScanFileNotFound;
    return FindNextEntry(entry);
}

std::int16_t FindNextEntry(DirectoryEntry& entry) {
    if (State.searchArea.next >= State.searchArea.matches.size()) return ScanNoMoreFiles;
    FormatEntry(State.searchArea.matches[State.searchArea.next++], entry);
    return ScanFound;
}

std::string NameOnDisk(std::string_view shownName) {
    std::string_view name = shownName.substr(0, shownName.find_last_not_of(' ') + 1);
    if (name.size() < 3) return std::string(name);
    const std::string_view prefix = name.substr(0, name.size() - 3);
    for (const ShownAs& shown : State.searchArea.renamed) {
        if (SameIgnoringCase(shown.shownPrefix, prefix)) {
            return shown.diskPrefix + std::string(name.substr(name.size() - 3));
        }
    }
    return std::string(name);
}

std::string_view EntryName(const DirectoryEntry& entry) {
    return {entry.data() + EntryNameOffset, EntryNameWidth};
}

std::string_view EntryDate(const DirectoryEntry& entry) {
    return {entry.data() + EntryDateOffset, EntryDateWidth};
}

std::string_view EntryTime(const DirectoryEntry& entry) {
    return {entry.data() + EntryTimeOffset, EntryTimeWidth};
}

std::int16_t EntryNumber(const DirectoryEntry& entry, int offset) {
    const auto low = static_cast<unsigned char>(entry[offset]);
    const auto high = static_cast<unsigned char>(entry[offset + 1]);
    return static_cast<std::int16_t>(low | (high << 8));
}

std::uint32_t EntrySize(const DirectoryEntry& entry) {
    std::uint32_t size = 0;
    for (int i = 3; i >= 0; --i) {
        size = (size << 8) | static_cast<unsigned char>(entry[EntrySizeOffset + i]);
    }
    return size;
}

}  // namespace database
