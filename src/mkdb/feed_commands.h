// The parts of build and fetch that need listing feeds (RapidJSON and libcurl). The build has
// them from feed_commands.cpp where both are found, or from feedless_commands.cpp, which says
// they are missing; CMake compiles one of the two, so no other file asks which it is.
#pragma once

#include <string>
#include <string_view>

#include "mkdb/command.h"
#include "mkdb/csv_listings.h"
#include "mkdb/listing_writer.h"
#include "platform/system/ascii_text.h"
#include "platform/system/safe_files.h"

namespace mkdb {

// Builds database `name` from the JSON file `fileName`, open as `file`, read through
// `options` (whose map is set).
int BuildFromJson(Io& io, const Arguments& arguments, const std::string& name,
                  const ListingHeader& header, const ReadOptions& options,
                  const std::string& fileName, platform::safe_files::OpenedFile& file);

// The rest of fetch once its name, header texts and https:// `address` are taken: the other
// options, the pages fetched, and database `name` built from them.
int FetchListings(Io& io, const Arguments& arguments, const std::string& name,
                  const ListingHeader& header, const std::string& address);

// Whether `text` is an https:// address (the scheme in any letter case).
inline bool IsHttpsAddress(std::string_view text) {
    constexpr std::string_view Scheme = "https://";
    return platform::ascii_text::LowerAscii(text.substr(0, Scheme.size())) == Scheme;
}

}  // namespace mkdb
