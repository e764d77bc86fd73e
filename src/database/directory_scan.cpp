// The directory scan over the search area of the database state: the matching files taken in
// name order when the scan starts, handed out one by one.
#include "database/directory_scan.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "database/state.h"
#include "platform/directory.h"
#include "platform/files.h"

namespace database {
namespace {

constexpr std::int16_t AttributeDirectory = 0x10;
constexpr std::int16_t AttributeHidden = 0x02;
constexpr std::int16_t AttributeArchive = 0x20;


void PutNumber16(DirectoryEntry& entry, int offset, int value) {
    entry[offset] = static_cast<char>(value & 0xFF);
    entry[offset + 1] = static_cast<char>((value >> 8) & 0xFF);
}

void PutTwoDigits(DirectoryEntry& entry, int offset, int value) {
    entry[offset] = static_cast<char>('0' + (value / 10) % 10);
    entry[offset + 1] = static_cast<char>('0' + value % 10);
}

void FormatEntry(const platform::directory::FileFacts& file, DirectoryEntry& entry) {
    entry.fill(0);
    for (int i = 0; i < EntryNameWidth; ++i) {
        entry[EntryNameOffset + i] =
            i < static_cast<int>(file.name.size()) ? file.name[static_cast<std::size_t>(i)] : ' ';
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
    if (file.name.size() > static_cast<std::size_t>(EntryNameWidth)) return false;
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
        if (Wanted(file, pattern, attributeMask)) State.searchArea.matches.push_back(file);
    }
    if (State.searchArea.matches.empty()) return ScanFileNotFound;
    return FindNextEntry(entry);
}

std::int16_t FindNextEntry(DirectoryEntry& entry) {
    if (State.searchArea.next >= State.searchArea.matches.size()) return ScanNoMoreFiles;
    FormatEntry(State.searchArea.matches[State.searchArea.next++], entry);
    return ScanFound;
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
