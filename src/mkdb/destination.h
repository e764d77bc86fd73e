// Writing a new database into the directory of --out: the directory locked for the run (the
// wait said as it begins), what an earlier run left half done put right, an existing pair
// replaced only with --force, and the report of what was written.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "mkdb/command.h"
#include "mkdb/csv_listings.h"
#include "mkdb/database_writer.h"
#include "mkdb/listing_writer.h"

namespace mkdb {

// Opens `directory` through `writer`, locked for this run, with whatever an earlier run left
// half done there for database `name` finished or undone. The problem, or empty.
std::string OpenDestination(Io& io, const std::filesystem::path& directory, const std::string& name,
                            DatabaseWriter& writer);

// The problem with writing database `name` now that its directory is open, or empty.
std::string WriteProblem(const DatabaseWriter& writer, const std::string& name, bool force);

// Writes `homes` as database `name` through `writer`, whose directory is open.
int WriteDatabase(Io& io, DatabaseWriter& writer, const std::filesystem::path& directory,
                  const std::string& name, const ListingHeader& header,
                  const std::vector<ListingHome>& homes);

// Reads homes with `read` straight into a new pair for database `name` (in --out), put in place
// of the old one only when nothing was refused.
int WriteHomes(Io& io, const Arguments& arguments, const std::string& name,
               const ListingHeader& header, const std::function<CsvReport(const HomeSink&)>& read);

}  // namespace mkdb
