// The one directory a server keeps its callers' private directories in: the service manager's
// runtime directory when it gives one, else a new private one in the temporary directory; what
// a killed server left there is swept at the next start.
#pragma once

#include <string>
#include <string_view>

#include "platform/system/problem.h"

namespace platform::run_directory {

struct RunDirectory {
    std::string path;  // empty when it could not be made; `problem` says why
    MaybeProblem problem;  // Busy when another server holds the manager's directory
    bool madeHere = false;  // a directory of our own (removed at the end), not the manager's
    int lockFd = -1;        // held locked while the server lives, so no other start sweeps it
    std::string entryPrefix;  // what the server makes in it: ENTRY_PREFIX.XXXXXX directories
};

// $RUNTIME_DIRECTORY (its first path) when set: locked (the directory itself) for this server
// alone, refused when another server holds it, and swept only of what a server makes there
// (this user's directories ENTRY_PREFIX.XXXXXX, never a link), whatever else is in it left alone.
// Otherwise the directories PREFIX.XXXXXX of this user in $TMPDIR (or /tmp) whose server is gone
// (their lock is free) and which nothing has changed for a while are swept, and a new one is
// made, mode 0700, and locked.
RunDirectory OpenRunDirectory(std::string_view prefix, std::string_view entryPrefix);

// Removes what the server made in the directory and, when it was made here, the directory
// itself.
void CloseRunDirectory(RunDirectory& directory);

// Removes the directory at `path` with its files and the files of its directories (two levels:
// a call's directory with its door file), never following a symbolic link.
void RemoveDirectoryTree(const std::string& path);

}  // namespace platform::run_directory
