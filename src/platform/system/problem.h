// What went wrong, as a value: a kind that code may act on and a text for people, shown and
// logged as it stands and never compared. Success is no Problem at all (an empty optional).
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace platform {

enum class ProblemKind {
    Missing,        // nothing has that name (ENOENT)
    NotADirectory,  // the name, or a directory on its path, is not a directory (ENOTDIR)
    Busy,           // held by another, or out of room, for now (EBUSY, EWOULDBLOCK)
    Exists,         // something has that name already (EEXIST)
    InputOutput,    // every other failure: of the system, or a file not fit to be used
    BadData,        // what was read or given does not have the form it must have
};

struct Problem {
    ProblemKind kind = ProblemKind::InputOutput;
    std::string text;  // for people: "no such file", "cannot lock .kestrova.lock: ..."
};

// A result that is either nothing (success) or why it failed.
using MaybeProblem = std::optional<Problem>;

// The kind of a failed system call's errno.
ProblemKind KindOfError(int error);

// A failed system call: its kind from `error`, its text as given (the system's own text for
// `error` when none is).
Problem SystemProblem(int error, std::string text);
Problem SystemProblem(int error);

// What was read or given is not as it must be.
inline Problem BadData(std::string text) { return {ProblemKind::BadData, std::move(text)}; }
// Any other failure found without a system call failing (a file of the wrong type or owner).
inline Problem Failure(std::string text) { return {ProblemKind::InputOutput, std::move(text)}; }

}  // namespace platform
