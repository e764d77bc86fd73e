// Writer of listing databases (NAME.HMS and NAME.DAT): used by the sample databases, the test
// fixtures and the database builder. Both files are written whole or not at all.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/listing_files.h"

namespace mkdb {

// What goes into record 1 of the home file.
struct ListingHeader {
    std::string requesterName;
    std::string databaseDescription;
    std::optional<int> homesCount;  // unset: the number of homes written
};

// One home: its shown fields as texts (indexed by HomeField) and its index record.
struct ListingHome {
    std::array<std::string, database::HomeFieldCount> fields;
    database::IndexRecord index;

    std::string& operator[](database::HomeField field) { return fields[static_cast<int>(field)]; }
    const std::string& operator[](database::HomeField field) const {
        return fields[static_cast<int>(field)];
    }
};

// Numbers (price, square feet, ...) stand right-aligned in their fields, other texts left-aligned.
bool IsRightAligned(database::HomeField field);
// The field with this lowerCamel name.
std::optional<database::HomeField> FindHomeField(std::string_view name);
// Whether `value` fits its field's width (a longer value is cut to the width when written).
bool FitsField(database::HomeField field, std::string_view value);

// The index file's baths value for a home with `baths` baths: the ordinal of its bath class
// (1.0 -> 1, 1.5 -> 2, 2.0 -> 3, 2.5 -> 4, 3.0 -> 5, 4.0 or more -> 6; between two classes the
// lower one; fewer than 1 -> 0), so that a minimum-baths search finds every home with as many.
float BathsIndexValue(double baths);

inline constexpr int SquareFeetPerAcre = 43560;
// The index file's lot-size code for a lot of `squareFeet`: the class of the lot-size table it
// falls in (up to 5,000 -> 1; to 10,000; to 20,000; to an acre; to 3, 5, 10 and 20 acres;
// more than 20 acres -> 9). Each class includes its upper bound.
std::int16_t LotSizeCode(long long squareFeet);
// The largest lot area of the class `code` stands for (more than 20 acres: 20 acres and one
// square foot), so that LotSizeCode gives `code` back; none for 0 or a code outside the table.
std::optional<long long> LotAreaForCode(int code);

// Record images: the header record, a home record (blanks outside the shown fields) and an
// index record.
std::string PackHeader(const ListingHeader& header, int homesWritten);
std::string PackHome(const ListingHome& home);
std::string PackIndex(const database::IndexRecord& record);

// Whole file contents: header then one record per home; index record 1 all zero bytes, then one
// record per home in the same order.
std::string HomeFileContents(const ListingHeader& header, const std::vector<ListingHome>& homes);
std::string IndexFileContents(const std::vector<ListingHome>& homes);

// Writes `contents` to `path` through a new hidden file in the same directory, renamed into
// place once complete; false (and nothing left behind) on failure.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view contents);

// Writes database `name` (NAME.HMS and NAME.DAT) into `directory` (which must exist) with the
// database writer: both files whole or neither, an existing pair replaced.
bool WriteListingDatabase(const std::string& directory, const std::string& name,
                          const ListingHeader& header, const std::vector<ListingHome>& homes);

}  // namespace mkdb
