// Problems as values: the kind a failed system call's errno gives, the text kept as given.
#include "platform/system/problem.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace platform {
namespace {

// Checks how errno values and plain texts become Problem values. KindOfError sorts an errno into a
// kind, SystemProblem joins that kind to a text, and BadData and Failure make problems where there
// is no errno. MaybeProblem wraps the result, so that a function can return success as an empty
// value.
TEST(Problem, KindOfErrorByTable) {
    struct Case {
        int error;
        ProblemKind kind;
    };
    // EWOULDBLOCK and EAGAIN are the same number on Linux but may differ elsewhere, so both are
    // listed. Errors without a kind of their own, and even 0, fall to InputOutput.
    const Case cases[] = {
        {ENOENT, ProblemKind::Missing},     {ENOTDIR, ProblemKind::NotADirectory},
        {EEXIST, ProblemKind::Exists},      {EBUSY, ProblemKind::Busy},
        {EWOULDBLOCK, ProblemKind::Busy},   {EAGAIN, ProblemKind::Busy},
        {EACCES, ProblemKind::InputOutput}, {EPERM, ProblemKind::InputOutput},
        {EIO, ProblemKind::InputOutput},    {ELOOP, ProblemKind::InputOutput},
        {EISDIR, ProblemKind::InputOutput}, {ENOSPC, ProblemKind::InputOutput},
        {EINTR, ProblemKind::InputOutput},  {ECONNREFUSED, ProblemKind::InputOutput},
        {0, ProblemKind::InputOutput},
    };
    for (const Case& c : cases) EXPECT_EQ(KindOfError(c.error), c.kind) << "errno " << c.error;
}

TEST(Problem, SystemProblemKeepsTheTextGiven) {
    const Problem given = SystemProblem(ENOENT, "no such file");
    EXPECT_EQ(given.kind, ProblemKind::Missing);
    EXPECT_EQ(given.text, "no such file");

    // Without a text of the caller's, the system's own message for the errno is used.
    const Problem own = SystemProblem(ENOTDIR);
    EXPECT_EQ(own.kind, ProblemKind::NotADirectory);
    EXPECT_EQ(own.text, "Not a directory");

    const Problem io = SystemProblem(ENOSPC, "cannot write: No space left on device");
    EXPECT_EQ(io.kind, ProblemKind::InputOutput);
    EXPECT_EQ(io.text, "cannot write: No space left on device");
}

// The constructor chosen fixes the kind here: BadData for faulty input, InputOutput for a Failure.
TEST(Problem, BadDataAndFailuresWithoutAnErrno) {
    const Problem bad = BadData("line 3: no price");
    EXPECT_EQ(bad.kind, ProblemKind::BadData);
    EXPECT_EQ(bad.text, "line 3: no price");
    const Problem failure = Failure(".kestrova.lock is not a regular file");
    EXPECT_EQ(failure.kind, ProblemKind::InputOutput);
    EXPECT_EQ(failure.text, ".kestrova.lock is not a regular file");
}

TEST(Problem, SuccessIsNoProblem) {
    const MaybeProblem none;
    EXPECT_FALSE(none.has_value());
    // A Problem converts straight to a filled MaybeProblem.
    const MaybeProblem some = SystemProblem(EEXIST, "already there");
    ASSERT_TRUE(some.has_value());
    EXPECT_EQ(some->kind, ProblemKind::Exists);
}

}  // namespace
}  // namespace platform
