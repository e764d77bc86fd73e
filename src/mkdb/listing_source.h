// The one interface of the builder's source formats (CSV files, a listing feed's JSON): a
// source's bytes and name in, each home out as soon as it is read, and a report of what was
// refused or stored otherwise than given. Every format goes through the same rules for a row
// (csv_listings' ListingRows), so a home reads the same from either.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "database/listing_files.h"
#include "mkdb/listing_writer.h"
#include "mkdb/source_rows.h"

namespace mkdb {

// Record 1 of each file is not a home, and record numbers are signed 16-bit.
inline constexpr int MostHomes = database::HighestRecordNumber - 1;

// What reading a source found besides its homes.
struct ListingReport {
    int homes = 0;  // rows read as homes
    // One line per problem, each naming the source, its line (or record) and column; the homes
    // are not to be written when there is any.
    std::vector<std::string> errors;
    // Values stored other than given, for the operator to see (characters the PC character set
    // lacks, stored as "?"); they do not stop the build.
    std::vector<std::string> warnings;
    // Values that matched no label and texts cut to fit, one line per kind, counted per value
    // (through a column map only).
    std::vector<std::string> summary;
};

struct ColumnMap;
struct AreaTable;

// How the columns are read: through a column map (or, without one, by the builder's own
// names), with city or ZIP codes turned into areas by an areas file.
struct ReadOptions {
    const ColumnMap* map = nullptr;
    const AreaTable* areas = nullptr;
};

// Takes each home as soon as its row is read, while no error has been found.
using HomeSink = std::function<void(ListingHome&&)>;

// Where a source came from, for how the messages name a record: by the line it starts on in a
// file, or by its page of a feed fetched (each JSON document of the source is one page).
enum class SourceOrigin { File, Feed };

// One source of listings.
struct ListingSource {
    std::string_view name;  // named in the messages
    ByteSource bytes;       // read from the start, once
    SourceOrigin origin = SourceOrigin::File;
};

// A format's reader: reads `source` row by row, passing each home to `sink`; stops at the first
// row past the most homes a database holds.
using ListingReader = ListingReport (*)(const ListingSource& source, const HomeSink& sink,
                                        const ReadOptions& options);

}  // namespace mkdb
