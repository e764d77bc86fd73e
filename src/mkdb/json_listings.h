// Homes from a listing feed's JSON: OData pages ({"value": [records]}), several of them one
// after another, JSON Lines of records, or an array of records, read as a stream through a
// column map, each record going through the same rules as a CSV row.
#pragma once

#include <string>
#include <string_view>

#include "mkdb/csv_listings.h"
#include "mkdb/listing_source.h"
#include "mkdb/source_rows.h"
#include "platform/system/problem.h"

namespace mkdb {

// The most bytes of one record (or of one value outside the records) that are read: a
// record past it is refused, so a file of any length costs at most about this much memory.
inline constexpr std::size_t MostRecordBytes = MostRowBytes;

// Whether `start`, the first bytes of a file, begins JSON: `{` or `[` after blanks and a
// UTF-8 byte-order mark.
inline bool LooksLikeJson(std::string_view start) {
    constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
    if (start.starts_with(ByteOrderMark)) start.remove_prefix(ByteOrderMark.size());
    const std::size_t first = start.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && (start[first] == '{' || start[first] == '[');
}

// The JSON format's reader (a ListingReader): `source` read record by record, each record a
// row under a header row of the map's names. `options.map` is required: it names the fields a
// record may have. A record is named by its line in a file, by its page in a feed.
ListingReport ReadJsonListings(const ListingSource& source, const HomeSink& sink,
                               const ReadOptions& options);

// What one page of a feed holds, checked as it arrives: its records, the link to the next
// page, or why it is not a page (BadData; none when it is one).
struct JsonPageCheck {
    long long records = 0;
    std::string nextLink;
    platform::MaybeProblem problem;
};
JsonPageCheck CheckJsonPage(std::string_view page);

}  // namespace mkdb
