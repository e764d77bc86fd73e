// A failed system call's errno as a problem's kind, by one table.
#include "platform/system/problem.h"

#include <cerrno>
#include <cstring>

namespace platform {
namespace {

struct ErrorKind {
    int error;
    ProblemKind kind;
};

// EAGAIN is EWOULDBLOCK on Linux: a lock or a descriptor that would have to wait.
constexpr ErrorKind ErrorKinds[] = {
    {ENOENT, ProblemKind::Missing},   {ENOTDIR, ProblemKind::NotADirectory},
    {EEXIST, ProblemKind::Exists},    {EBUSY, ProblemKind::Busy},
    {EWOULDBLOCK, ProblemKind::Busy}, {EAGAIN, ProblemKind::Busy},
};

}  // namespace

ProblemKind KindOfError(int error) {
    for (const ErrorKind& row : ErrorKinds) {
        if (row.error == error) return row.kind;
    }
    return ProblemKind::InputOutput;
}

Problem SystemProblem(int error, std::string text) { return {KindOfError(error), std::move(text)}; }

Problem SystemProblem(int error) { return SystemProblem(error, std::strerror(error)); }

}  // namespace platform
