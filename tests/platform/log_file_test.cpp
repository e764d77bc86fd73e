// The call log's file: appended whole lines, standard error, and the files it refuses.
#include "platform/system/log_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>

#include "support/listing_fixture.h"
#include "support/problem_text.h"

namespace {

// Exercises the program-wide call log through real files, a FIFO and standard error, then compares
// the bytes that arrived. The log is shared state and not an object a test holds, so each test
// that opens one closes it again. OpenLog answers with a problem, whose text comes out empty on
// success, and WriteLine adds the newline itself.
TEST(LogFile, LinesAreAppendedToWhatIsThere) {
    testsupport::ScratchDirectory scratch;
    testsupport::WriteBytes(scratch / "k.log", "old\n");
    ASSERT_EQ(testsupport::ProblemText(platform::log_file::OpenLog((scratch / "k.log").string())),
              "");
    platform::log_file::WriteLine("one");
    // A second writer of the same file (another node) between the lines of the first.
    testsupport::WriteBytes(scratch / "other", "");
    {
        // The file holds 8 bytes here. A log that wrote at a remembered offset of 8 would
        // overwrite this line, so the expected text needs every write to go to the current end.
        std::FILE* other = std::fopen((scratch / "k.log").c_str(), "a");
        ASSERT_NE(other, nullptr);
        std::fputs("other node\n", other);
        std::fclose(other);
    }
    platform::log_file::WriteLine("two");
    platform::log_file::CloseLog();
    platform::log_file::WriteLine("after closing");
    EXPECT_EQ(testsupport::ReadBytes(scratch / "k.log"), "old\none\nother node\ntwo\n");
}

TEST(LogFile, AMissingFileIsCreatedForOwnerAndGroupOnly) {
    testsupport::ScratchDirectory scratch;
    const mode_t previous = ::umask(002);
    // Kept and checked only after the umask is back, because a failed ASSERT leaves the test at
    // once.
    const std::string failure =
        testsupport::ProblemText(platform::log_file::OpenLog((scratch / "new.log").string()));
    ::umask(previous);
    ASSERT_EQ(failure, "");
    platform::log_file::WriteLine("first");
    platform::log_file::CloseLog();
    EXPECT_EQ(testsupport::ReadBytes(scratch / "new.log"), "first\n");
    struct stat facts {};
    ASSERT_EQ(::stat((scratch / "new.log").c_str(), &facts), 0);
    // Under umask 002 a file asked for with 0666 would come out as 0664, so 0660 shows that the
    // log itself leaves others out.
    EXPECT_EQ(facts.st_mode & 0777, 0660u);
}

TEST(LogFile, ALinkADirectoryOrAFifoIsRefusedAndNothingIsWritten) {
    testsupport::ScratchDirectory scratch;
    testsupport::WriteBytes(scratch / "victim", "keep\n");
    std::filesystem::create_symlink(scratch / "victim", scratch / "link.log");
    std::filesystem::create_directory(scratch / "dir.log");
    ASSERT_EQ(::mkfifo((scratch / "fifo.log").c_str(), 0600), 0);
    EXPECT_EQ(
        testsupport::ProblemText(platform::log_file::OpenLog((scratch / "link.log").string())),
        "it is a symbolic link");
    EXPECT_FALSE(platform::log_file::LogOpen());
    platform::log_file::WriteLine("planted");
    EXPECT_EQ(testsupport::ReadBytes(scratch / "victim"), "keep\n");
    EXPECT_EQ(testsupport::ProblemText(platform::log_file::OpenLog((scratch / "dir.log").string())),
              "Is a directory");
    // The text of ENXIO, which a non-blocking open for writing gives on a FIFO without a reader; a
    // blocking open would hang here.
    EXPECT_EQ(
        testsupport::ProblemText(platform::log_file::OpenLog((scratch / "fifo.log").string())),
        "No such device or address");
    EXPECT_FALSE(platform::log_file::LogOpen());
}

TEST(LogFile, DashIsStandardError) {
    ASSERT_EQ(testsupport::ProblemText(platform::log_file::OpenLog("-")), "");
    // Capture starts after the log is open, so the line must go to whatever standard error is when
    // it is written.
    testing::internal::CaptureStderr();
    platform::log_file::WriteLine("to the sysop");
    const std::string written = testing::internal::GetCapturedStderr();
    platform::log_file::CloseLog();
    EXPECT_EQ(written, "to the sysop\n");
}

TEST(LogFile, AReaderThatWentAwayCostsNothing) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[0]);
    const int savedError = ::dup(STDERR_FILENO);
    ::dup2(fds[1], STDERR_FILENO);
    ::close(fds[1]);
    ASSERT_EQ(testsupport::ProblemText(platform::log_file::OpenLog("-")), "");
    platform::log_file::WriteLine("nobody reads this");  // no SIGPIPE ends the test program
    platform::log_file::CloseLog();
    ::dup2(savedError, STDERR_FILENO);
    ::close(savedError);
    SUCCEED();
}

}  // namespace
