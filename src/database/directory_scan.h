// The directory scan: find-first / find-next over the files matching a wildcard pattern, each
// handed back as a fixed 41-byte entry with its name, date and time as text and as numbers.
#pragma once

#include <array>
#include <cstdint>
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
// Names longer than the 12-character field are never returned.
std::int16_t FindFirstEntry(DirectoryEntry& entry, std::string_view pattern,
                            std::int16_t attributeMask);
std::int16_t FindNextEntry(DirectoryEntry& entry);

// Reading the entry's fields back.
std::string_view EntryName(const DirectoryEntry& entry);
std::string_view EntryDate(const DirectoryEntry& entry);
std::string_view EntryTime(const DirectoryEntry& entry);
std::int16_t EntryNumber(const DirectoryEntry& entry, int offset);
std::uint32_t EntrySize(const DirectoryEntry& entry);

}  // namespace database
