// Sample listing databases of Oregon homes, made up from a fixed seed so that every machine
// produces the very same files.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mkdb/listing_writer.h"

namespace mkdb {

struct SampleDatabase {
    std::string_view name;  // file name without extension
    int homes;
    std::string_view requesterName;
    std::string_view description;
    std::uint64_t seed;
    std::string_view areas;  // labels of AreaChoices the homes lie in, separated by '|'
};

inline constexpr std::array<SampleDatabase, 3> SampleDatabases{{
    {"PORTLAND", 200, "Rose City Realty", "Portland city homes for sale, sample listings",
     0x504F52544C414E44, "141|142|143|148|149"},
    {"METRO", 2000, "Metro Home Finders", "Portland metro homes for sale, sample listings",
     0x4D4554524F, "141|142|143|144|145|146|147|148|149|150|151|152"},
    {"OREGON", 20000, "Oregon Listing Svc", "Oregon homes in all 17 areas, sample listings",
     0x4F5245474F4E, "121|123|124|141|142|143|144|145|146|147|148|149|150|151|152|155|156"},
}};

// The homes of a sample database, in file order; the same homes on every call.
std::vector<ListingHome> MakeSampleHomes(const SampleDatabase& database);
ListingHeader SampleHeader(const SampleDatabase& database);

// Writes NAME.HMS and NAME.DAT of one sample database, or of all of them, into `directory`.
bool WriteSampleDatabase(const std::string& directory, const SampleDatabase& database);
bool WriteSampleDatabases(const std::string& directory);

}  // namespace mkdb
