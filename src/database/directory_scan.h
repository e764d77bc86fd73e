// The directory scan: find-first / find-next over the files matching a wildcard pattern, each
// handed back as a fixed 41-byte entry with its name, date and time as text and as numbers.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace database {

inline constexpr int DirectoryEntryLength = 41;
using DirectoryEntry = std::array<char, DirectoryEntryLength>;

// Offsets and widths of the entry's fields.
inline constexpr int EntryNameOffset = 0, EntryNameWidth = 12;
inline constexpr int EntryDateOffset = 12, EntryDateWidth = 8;
inline constexpr int EntryTimeOffset = 20, EntryTimeWidth = 5;
inline constexpr int EntrySizeOffset = 25;
inline constexpr int EntryAttributesOffset = 29;
inline constexpr int EntryMonthOffset = 31;
inline constexpr int EntryDayOffset = 33;
inline constexpr int EntryYearOffset = 35;
inline constexpr int EntryHourOffset = 37;
inline constexpr int EntryMinuteOffset = 39;

// Statuses: 0 found; -1 pattern empty or without its terminating zero character; otherwise the
// system's error code.
inline constexpr std::int16_t ScanFound = 0;
inline constexpr std::int16_t ScanBadPattern = -1;
inline constexpr std::int16_t ScanFileNotFound = 2;
inline constexpr std::int16_t ScanPathNotFound = 3;
inline constexpr std::int16_t ScanNoMoreFiles = 18;

// The attribute mask 0 asks for ordinary files only (no directories, hidden or system files).
// The name field shows the file's name in code page 437 (a UTF-8 name converted); a name that
// does not fit the 12-character field, or has characters code page 437 lacks, is shown under a
// DOS short name (PORTLAND2024.HMS as PORTLA~1.HMS, numbered in name order).
std::int16_t FindFirstEntry(DirectoryEntry& entry, std::string_view pattern,
                            std::int16_t attributeMask);
std::int16_t FindNextEntry(DirectoryEntry& entry);

// The file's own name for a name the last scan showed, without its trailing blanks. A shown name
// that differs from the file's own name stands for the file's name in its other files too: with
// PORTLAND2024.HMS shown as PORTLA~1.HMS, PORTLA~1.DAT gives PORTLAND2024.DAT. Letters are
// compared without regard to case; any other name comes back as it is.
std::string NameOnDisk(std::string_view shownName);

// Reading the entry's fields back.
std::string_view EntryName(const DirectoryEntry& entry);
std::string_view EntryDate(const DirectoryEntry& entry);
std::string_view EntryTime(const DirectoryEntry& entry);
std::int16_t EntryNumber(const DirectoryEntry& entry, int offset);
std::uint32_t EntrySize(const DirectoryEntry& entry);

}  // namespace database
