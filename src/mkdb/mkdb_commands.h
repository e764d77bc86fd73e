// The commands of kestrova-mkdb, the database builder: build a database from a CSV file of
// homes, write sample databases, and check a database as the program will read it.
#pragma once

#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

namespace mkdb {

inline constexpr int ExitSuccess = 0;
inline constexpr int ExitDataError = 1;  // bad input or files: nothing was written
inline constexpr int ExitUsageError = 2;

// Runs one command line (`arguments` without the program's own name). Reports go to `out`,
// errors to `err`; a long build or export draws a progress line on `err` when `progress`
// (standard error is a terminal). Returns the exit status.
int RunMkdb(std::span<const std::string> arguments, std::ostream& out, std::ostream& err,
            bool progress = false);

// A database name: one to eight letters or digits, so that NAME.HMS is a DOS file name and
// never a path.
bool IsDatabaseName(std::string_view name);

}  // namespace mkdb
