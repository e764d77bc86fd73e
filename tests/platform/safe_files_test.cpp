// Safe files' failures as problems: the kind from the system's answer, the text as messages
// have always shown it.
#include "platform/system/safe_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/system/build_lock.h"
#include "support/listing_fixture.h"

namespace platform::safe_files {
namespace {

// Checks what opening a directory, opening a file for reading, renaming and taking the build lock
// report when the file system refuses them. Each test builds the obstacle in a scratch directory,
// makes the call, and compares both the kind, which code can branch on, and the text, which people
// read. Problems come back through a reference argument, a member of the result or an accessor,
// and stay empty on success. A row of this table is one path with the answer expected for it.
struct Refusal {
    const char* path;  // in the scratch directory
    ProblemKind kind;
    const char* text;
};

TEST(SafeFiles, ADirectoryThatCannotBeOpenedSaysWhatItIs) {
    testsupport::ScratchDirectory scratch;
    testsupport::WriteBytes(scratch / "plain", "x");
    // A missing parent and a missing last part give the same answer, and so do a plain file as the
    // last part and one in the middle of the path.
    const Refusal cases[] = {
        {"missing", ProblemKind::Missing, "no such file"},
        {"missing/below", ProblemKind::Missing, "no such file"},
        {"plain", ProblemKind::NotADirectory, "not a directory"},
        {"plain/below", ProblemKind::NotADirectory, "not a directory"},
    };
    for (const Refusal& c : cases) {
        MaybeProblem problem;
        const Directory directory = Directory::Open((scratch / c.path).string(), problem);
        EXPECT_FALSE(directory.IsOpen()) << c.path;
        // An ASSERT, since the lines below read through the optional, which must not be done while
        // it is empty.
        ASSERT_TRUE(problem.has_value()) << c.path;
        EXPECT_EQ(problem->kind, c.kind) << c.path;
        EXPECT_EQ(problem->text, c.text) << c.path;
    }
    MaybeProblem none;
    EXPECT_TRUE(Directory::Open(scratch.Path().string(), none).IsOpen());
    EXPECT_FALSE(none.has_value());
}

TEST(SafeFiles, AFileThatCannotBeReadSaysWhatItIs) {
    testsupport::ScratchDirectory scratch;
    testsupport::WriteBytes(scratch / "plain", "x");
    std::filesystem::create_directory(scratch / "folder");
    // Nobody writes to this FIFO, so an ordinary blocking open for reading would wait here for
    // ever instead of reporting the file's type.
    ASSERT_EQ(::mkfifo((scratch / "fifo").c_str(), 0600), 0);
    // The capital in "Not a directory" is the system's wording, unlike the lower-case text that
    // Directory::Open gives. A folder and a FIFO do exist, and are refused for their type.
    const Refusal cases[] = {
        {"missing", ProblemKind::Missing, "no such file"},
        {"plain/below", ProblemKind::NotADirectory, "Not a directory"},
        {"folder", ProblemKind::InputOutput, "not a regular file (a directory)"},
        {"fifo", ProblemKind::InputOutput, "not a regular file (a FIFO)"},
    };
    for (const Refusal& c : cases) {
        const OpenedFile opened = OpenForReading((scratch / c.path).string());
        EXPECT_FALSE(opened.file.IsOpen()) << c.path;
        ASSERT_TRUE(opened.problem.has_value()) << c.path;
        EXPECT_EQ(opened.problem->kind, c.kind) << c.path;
        EXPECT_EQ(opened.problem->text, c.text) << c.path;
    }
    const OpenedFile plain = OpenForReading((scratch / "plain").string());
    EXPECT_TRUE(plain.file.IsOpen());
    EXPECT_FALSE(plain.problem.has_value());
    EXPECT_EQ(plain.size, 1);
}

TEST(SafeFiles, ARenameThatFailsSaysWhy) {
    testsupport::ScratchDirectory scratch;
    testsupport::WriteBytes(scratch / "plain", "x");
    // The target directory is given contents, but it is the file-over-directory mismatch that the
    // system reports below.
    std::filesystem::create_directories(scratch / "full" / "inside");
    MaybeProblem opening;
    Directory directory = Directory::Open(scratch.Path().string(), opening);
    ASSERT_TRUE(directory.IsOpen());
    MaybeProblem missing;
    EXPECT_FALSE(directory.Rename("gone", "plain", missing));
    ASSERT_TRUE(missing.has_value());
    EXPECT_EQ(missing->kind, ProblemKind::Missing);
    EXPECT_EQ(missing->text, "No such file or directory");
    MaybeProblem overDirectory;
    EXPECT_FALSE(directory.Rename("plain", "full", overDirectory));
    ASSERT_TRUE(overDirectory.has_value());
    EXPECT_EQ(overDirectory->kind, ProblemKind::InputOutput);
    EXPECT_EQ(overDirectory->text, "Is a directory");
    // Neither failed rename touched the file, though it was the target of the first and the source
    // of the second.
    EXPECT_EQ(testsupport::ReadBytes(scratch / "plain"), "x");
}

TEST(SafeFiles, ALockFileThatIsADirectoryIsRefused) {
    testsupport::ScratchDirectory scratch;
    // A directory takes the lock file's name, so there is nothing the lock could be taken on.
    std::filesystem::create_directory(scratch / std::string(BuildLockName));
    MaybeProblem opening;
    const Directory directory = Directory::Open(scratch.Path().string(), opening);
    ASSERT_TRUE(directory.IsOpen());
    const BuildLock lock = BuildLock::Take(directory, 0, {});
    // The outcome is Refused and its problem is InputOutput rather than Busy, so this case can be
    // told from a directory that is in use.
    EXPECT_EQ(lock.Result(), BuildLock::Outcome::Refused);
    ASSERT_TRUE(lock.Problem().has_value());
    EXPECT_EQ(lock.Problem()->kind, ProblemKind::InputOutput);
    EXPECT_EQ(lock.Problem()->text, ".kestrova.lock is not a regular file");
}

}  // namespace
}  // namespace platform::safe_files
