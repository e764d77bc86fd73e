// Writing a new database into the directory of --out: the directory locked for the run (the
// wait said as it begins), what an earlier run left half done put right, an existing pair
// replaced only with --force, and the report of what was written.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "mkdb/command.h"
#include "mkdb/database_writer.h"
#include "mkdb/listing_source.h"
#include "mkdb/listing_writer.h"
#include "platform/system/problem.h"
#include "platform/system/safe_files.h"

namespace mkdb {

// Opens `directory` through `writer` for writing database `name`: locked for this run, with
// whatever an earlier run left half done there finished or undone. No problem, or the problem:
// Missing or NotADirectory where there is no such directory, Busy where another builder kept
// its lock, Exists where the pair is there and not to be replaced (`force` unset), or the
// writer's own.
platform::MaybeProblem OpenForWriting(Io& io, const std::filesystem::path& directory,
                                      const std::string& name, bool force, DatabaseWriter& writer);

// Writes `homes` as database `name` through `writer`, whose directory is open.
int WriteDatabase(Io& io, DatabaseWriter& writer, const std::filesystem::path& directory,
                  const std::string& name, const ListingHeader& header,
                  const std::vector<ListingHome>& homes);

// The database a build makes: its name and header record's texts.
struct NewDatabase {
    std::string name;
    ListingHeader header;
};

// A source a build reads: its format's reader, how the messages name it, where it came from,
// the file it is read from (from its start) and that file's length, and what is said when it
// holds no homes.
struct SourceToRead {
    ListingReader read = nullptr;
    std::string name;
    SourceOrigin origin = SourceOrigin::File;
    const platform::safe_files::File* file = nullptr;
    std::int64_t size = 0;
    std::string noHomes;
};

// Reads the homes of `source` through `options` straight into a new pair for `database` (in
// --out), put in place of the old one only when nothing was refused; on a terminal a progress
// line shows how far the file is read.
int BuildFromSource(Io& io, const Arguments& arguments, const NewDatabase& database,
                    const ReadOptions& options, const SourceToRead& source);

}  // namespace mkdb
