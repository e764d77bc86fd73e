// Opening a database's pair for reading, as check and export do: the pair a door would open
// now, without a lock and without finishing what a builder left half done.
#pragma once

#include <filesystem>
#include <string>

#include "mkdb/command.h"
#include "mkdb/database_writer.h"
#include "platform/system/problem.h"
#include "platform/system/safe_files.h"

namespace mkdb {

// The database's two files, open for reading.
struct OpenDatabase {
    platform::safe_files::Directory directory;
    PairNames names;
    platform::safe_files::OpenedFile home;
    platform::safe_files::OpenedFile index;
    bool unreadable = false;  // a file of the pair is there but cannot be read
};

// Opens database `name` in `directory` for reading: the pair a door would open now, taken
// without a lock (so a stalled reader holds up nobody) and without finishing what a builder
// left half done (only a writer does that). No problem, or the problem: Missing where the
// directory or a file of the pair is not there, Busy where a builder kept replacing the pair,
// BadData for a swap marker that cannot be obeyed, or the system's kind.
platform::MaybeProblem OpenPairForReading(Io& io, const std::filesystem::path& directory,
                                          const std::string& name, OpenDatabase& database);

}  // namespace mkdb
