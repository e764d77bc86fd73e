// The swap marker the database builder puts beside a pair while it renames the new files over
// the old ones: its name and its text, shared by the builder that writes it and the program
// that must not open a pair half swapped.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace database {

// The renames a marker names: the new index file first, then the new home file.
struct SwapMarker {
    std::string indexFrom;
    std::string indexTo;
    std::string homeFrom;
    std::string homeTo;
};

// Marker texts longer than this are not markers.
inline constexpr std::size_t MostSwapMarkerBytes = 4096;

// ".NAME.swap" for database NAME (as the builder spells it, in capitals).
std::string SwapMarkerName(std::string_view databaseName);
// The hidden name a new file of the database starts with: ".NAME.HMS.new-" or ".NAME.DAT.new-".
std::string NewFilePrefix(std::string_view databaseName, std::string_view extension);

std::string FormatSwapMarker(const SwapMarker& marker);
// The marker for database `databaseName` held in `text`, or nothing when the text is not one
// (damaged, or naming files that are not that database's).
std::optional<SwapMarker> ParseSwapMarker(std::string_view text, std::string_view databaseName);

}  // namespace database
