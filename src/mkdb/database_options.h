// The options that say what goes into a new database, read once for every command that makes
// one: its name, the header record's texts, and the column map and areas file a source of
// listings is read through.
#pragma once

#include <string>
#include <string_view>

#include "database/listing_files.h"
#include "mkdb/column_map.h"
#include "mkdb/command.h"
#include "mkdb/csv_listings.h"
#include "mkdb/listing_writer.h"
#include "platform/system/problem.h"

namespace mkdb {

// --description and --requested-by as the header record holds them; `problem` set (BadData, a
// usage problem) when one does not fit.
ListingHeader HeaderTexts(const Arguments& arguments, platform::MaybeProblem& problem);

// --name in capitals and whether --description is given: no problem, or a usage problem
// (BadData).
platform::MaybeProblem TakeNameAndDescription(const Arguments& arguments, std::string& name);

// A column map or an areas file: a regular file of at most a mebibyte. No problem, or the
// problem (BadData for a larger file, else the system's kind).
platform::MaybeProblem ReadSmallFile(const std::string& path, std::string& text);

// The column map and areas file a source is read through, and the options pointing at them
// (so they are neither copied nor moved).
struct SourceRules {
    SourceRules() = default;
    SourceRules(const SourceRules&) = delete;
    SourceRules& operator=(const SourceRules&) = delete;

    ColumnMap map;
    AreaTable areas;
    ReadOptions options;
};

// Where a command's source of listings comes from, for the map it is read through without
// --columns: a file (the builder's own column names), or a listing service (the built-in map,
// and a map of one's own whose names a record may leave out).
enum class SourceKind { File, Service };

// Reads --columns and --areas into `rules`; the files' own errors go to `io.err`. The exit
// status of a failure, or ExitSuccess.
int ReadSourceRules(Io& io, const Arguments& arguments, SourceKind kind, SourceRules& rules);

}  // namespace mkdb
