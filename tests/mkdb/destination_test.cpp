// Tests of the kinds of the builder's problems: where a database may not be written or read, the
// problem says why by its kind (what the commands act on) beside the text for people.
#include "mkdb/destination.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "mkdb/pair_reading.h"
#include "mkdb/sample_listings.h"
#include "support/listing_fixture.h"

namespace mkdb {
namespace {

using platform::ProblemKind;

// A builder in another process, as far as the lock tells: the directory's lock file held.
class HeldLock {
  public:
    // flock ties a lock to the open file, not to the process, so holding it here conflicts with a
    // second open of the same path in this test as it would with one from another process. O_CREAT
    // is needed because the directory is new and has no lock file yet.
    explicit HeldLock(const std::string& path)
        : file_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0660)) {
        if (file_ >= 0) ::flock(file_, LOCK_EX);
    }
    // Closing the descriptor releases the lock; a failed open left -1, which is skipped.
    ~HeldLock() {
        if (file_ >= 0) ::close(file_);
    }
    // A copy would close the same descriptor a second time and end the lock while the first object
    // still counts on it.
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

  private:
    int file_;
};

// A failed ASSERT returns from this helper alone; the calling test runs on and then fails at its
// own checks.
void WriteSample(const std::string& directory) {
    const SampleDatabase& sample = SampleDatabases[0];
    ASSERT_TRUE(WriteListingDatabase(directory, std::string(sample.name), SampleHeader(sample),
                                     MakeSampleHomes(sample)));
}

TEST(DestinationTest, AProblemWithWritingSaysItsKind) {
    const struct {
        std::string_view name;
        std::string_view directory;
        bool force;
        ProblemKind kind;
        std::string_view text;
    } cases[] = {
        {"no directory", "missing", false, ProblemKind::Missing,
         "no directory missing; nothing written"},
        {"a file, not a directory", "file", false, ProblemKind::NotADirectory,
         "no directory file; nothing written"},
        {"the pair there", "full", false, ProblemKind::Exists,
         "PORTLAND.HMS already exists; add --force to replace it (nothing written)"},
        {"another builder at work", "locked", false, ProblemKind::Busy,
         "cannot write into locked: another process still holds its lock after 0 seconds "
         "(--wait SECONDS waits longer)"},
    };
    // The relative names below resolve inside this directory, so it must exist before any of them
    // is made.
    testsupport::ScratchDirectory scratch;
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // cases run.
    std::ofstream("file") << "not a directory\n";
    std::filesystem::create_directory("full");
    WriteSample("full");
    std::filesystem::create_directory("locked");
    // Declared outside the loop so that the lock is held while the "locked" case runs.
    const HeldLock held("locked/.kestrova.lock");
    for (const auto& c : cases) {
        std::ostringstream out, err;
        Io io{out, err};
        // With no wait the locked case returns Busy at once, and its text names this number:
        // "after 0 seconds".
        io.lockWaitSeconds = 0;
        DatabaseWriter writer;
        const platform::MaybeProblem problem =
            OpenForWriting(io, std::string(c.directory), "PORTLAND", c.force, writer);
        // ASSERT rather than EXPECT, because the next lines dereference the problem.
        ASSERT_TRUE(problem) << c.name;
        EXPECT_EQ(problem->kind, c.kind) << c.name;
        EXPECT_EQ(problem->text, c.text) << c.name;
    }
}

// The same state as the "the pair there" case above, with force as the one difference that
// matters.
TEST(DestinationTest, WithForceAnExistingPairIsNoProblem) {
    testsupport::ScratchDirectory scratch;
    WriteSample(".");
    std::ostringstream out, err;
    Io io{out, err};
    DatabaseWriter writer;
    EXPECT_FALSE(OpenForWriting(io, ".", "PORTLAND", true, writer));
    EXPECT_EQ(err.str(), "");
}

TEST(DestinationTest, AProblemWithReadingAPairSaysItsKind) {
    const struct {
        std::string_view name;
        std::string_view directory;
        ProblemKind kind;
        std::string_view text;
    } cases[] = {
        {"no directory", "missing", ProblemKind::Missing, "cannot read missing: no such file"},
        {"no home file", "empty", ProblemKind::Missing, "no PORTLAND.HMS in empty"},
        {"no index file", "half", ProblemKind::Missing, "no PORTLAND.DAT beside half/PORTLAND.HMS"},
    };
    testsupport::ScratchDirectory scratch;
    std::filesystem::create_directory("empty");
    std::filesystem::create_directory("half");
    WriteSample("half");
    // Leaves the home file without its index, so the check gets past PORTLAND.HMS and stops at
    // PORTLAND.DAT.
    std::filesystem::remove("half/PORTLAND.DAT");
    for (const auto& c : cases) {
        std::ostringstream out, err;
        Io io{out, err};
        OpenDatabase database;
        const platform::MaybeProblem problem =
            OpenPairForReading(io, std::string(c.directory), "PORTLAND", database);
        ASSERT_TRUE(problem) << c.name;
        EXPECT_EQ(problem->kind, c.kind) << c.name;
        EXPECT_EQ(problem->text, c.text) << c.name;
    }
}

}  // namespace
}  // namespace mkdb
