// The call log's file: lines appended whole by many processes at once, or standard error; a
// log that cannot be written never holds up or stops the program.
#pragma once

#include <string>
#include <string_view>

#include "platform/system/problem.h"

namespace platform::log_file {

// The name that stands for standard error.
inline constexpr std::string_view StandardErrorName = "-";

// Opens the log: "-" is standard error; any other path is a regular file opened for appending
// (created, readable and writable by owner and group as the umask allows, when missing). The
// last part of the path is never followed as a symbolic link, so nobody who can write the
// directory can turn the log into a write to another file. Returns no problem when the log is
// open, otherwise why it could not be opened. Closes a log opened before.
MaybeProblem OpenLog(std::string_view path);

bool LogOpen();

// Appends `line` and a line feed in a single write, so lines of several nodes sharing one file
// never mix. Waits at most a moment for a full pipe; a failed write is dropped (and never raises
// SIGPIPE). Does nothing when no log is open.
void WriteLine(std::string_view line);

void CloseLog();

}  // namespace platform::log_file
