// The swap marker the database builder puts beside a pair while it renames the new files over
// the old ones: its name and its text, shared by the builder that writes it and the program
// that must not open a pair half swapped, and the test a marker and the files it names must pass
// to be obeyed at all.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/system/entry_facts.h"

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

// Why a file found beside a pair (a marker, a file a marker names, a leftover) is not to be
// trusted: only a regular file of the directory's owner, of the user running or of root, that
// others may not write to, counts. In a directory other users may write to, anyone could plant
// one, and obeying it would rename their file over the database.
enum class Distrust { None, NotAFile, OtherOwner, OthersMayWrite };

struct TrustedOwners {
    std::uint32_t directoryOwner = 0;
    std::uint32_t runningUser = 0;
};

Distrust DistrustOf(const platform::EntryFacts& facts, const TrustedOwners& owners);

}  // namespace database
