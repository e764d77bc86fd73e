// Children on socket pairs: the line both ways, exactly the environment given, no descriptor of
// the parent beyond 0 to 2, the working directory, hang-up and kill signals to the child's
// group; the private directory and its files made safely and removed whole.
#include "platform/system/child_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace platform::child_process {
namespace {

// Everything the child writes to its line until it closes it (bounded by 10 s).
std::string ReadUntilClosed(int fd) {
    std::string text;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        pollfd wanted{fd, POLLIN, 0};
        if (poll(&wanted, 1, 100) <= 0) continue;
        char buffer[512];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

// Waits (up to 10 s) for the child to end.
EndedChild WaitForEnd(int pid) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        for (const EndedChild& ended : CollectEndedChildren())
            if (ended.pid == pid) return ended;
        usleep(10000);
    }
    return {};
}

StartedChild StartShell(const std::string& script, std::vector<std::string> environment = {},
                        std::string directory = {}) {
    return StartOnSocketPair(
        {{"/bin/sh", "-c", script}, std::move(environment), std::move(directory)});
}

TEST(ChildProcessTest, TheLineIsTheChildsStandardInputAndOutput) {
    const StartedChild child = StartShell("read line; echo \"got $line\"; exit 3");
    ASSERT_FALSE(child.problem) << child.problem->text;
    ASSERT_GT(child.pid, 0);
    ASSERT_EQ(write(child.lineFd, "hello\n", 6), 6);
    EXPECT_EQ(ReadUntilClosed(child.lineFd), "got hello\n");
    const EndedChild ended = WaitForEnd(child.pid);
    EXPECT_EQ(ended.exitStatus, 3);
    EXPECT_EQ(ended.signal, 0);
    CloseLine(child.lineFd);
}

TEST(ChildProcessTest, TheChildHasOnlyTheEnvironmentGivenAndNoOtherDescriptor) {
    setenv("KESTROVA_SECRET_OF_THE_PARENT", "not for children", 1);
    const int leaked = open("/dev/null", O_RDONLY);  // without close-on-exec
    ASSERT_GE(leaked, 3);
    const StartedChild child =
        StartShell("env | grep -v -e '^PWD=' -e '^SHLVL=' -e '^_=' | sort; ls /proc/$$/fd",
                   {"A=1", "PATH=/usr/bin:/bin"});
    ASSERT_FALSE(child.problem) << child.problem->text;
    EXPECT_EQ(ReadUntilClosed(child.lineFd), "A=1\nPATH=/usr/bin:/bin\n0\n1\n2\n");
    EXPECT_EQ(WaitForEnd(child.pid).exitStatus, 0);
    CloseLine(child.lineFd);
    close(leaked);
    unsetenv("KESTROVA_SECRET_OF_THE_PARENT");
}

TEST(ChildProcessTest, TheChildStartsInTheDirectoryGiven) {
    platform::MaybeProblem problem;
    const std::string directory = MakePrivateDirectory("kestrova-child-test", problem);
    ASSERT_NE(directory, "") << problem->text;
    const StartedChild child = StartShell("pwd", {}, directory);
    EXPECT_EQ(ReadUntilClosed(child.lineFd), directory + "\n");
    WaitForEnd(child.pid);
    CloseLine(child.lineFd);
    RemovePrivateDirectory(directory);
}

TEST(ChildProcessTest, SignalsReachTheChildAndWhatItStarted) {
    struct Case {
        ChildSignal signal;
        int number;
    };
    for (const Case& c : {Case{ChildSignal::HangUp, SIGHUP}, Case{ChildSignal::Kill, SIGKILL}}) {
        // The shell waits for a child of its own; both are in the group.
        const StartedChild child = StartShell("echo ready; sleep 30 & wait");
        ASSERT_FALSE(child.problem) << child.problem->text;
        char ready[6] = {};
        pollfd wanted{child.lineFd, POLLIN, 0};
        ASSERT_EQ(poll(&wanted, 1, 10000), 1);
        ASSERT_EQ(read(child.lineFd, ready, sizeof ready), 6);
        SignalChild(child.pid, c.signal);
        const EndedChild ended = WaitForEnd(child.pid);
        EXPECT_EQ(ended.signal, c.number);
        EXPECT_EQ(ended.exitStatus, -1);
        // The line closes: nothing in the group holds it any more.
        EXPECT_EQ(ReadUntilClosed(child.lineFd), "");
        CloseLine(child.lineFd);
    }
}

TEST(ChildProcessTest, AProgramThatCannotStartIsReportedAndNothingRuns) {
    const StartedChild child = StartOnSocketPair({{"/nonexistent/kestrova"}, {}, {}});
    EXPECT_EQ(child.pid, -1);
    EXPECT_EQ(child.lineFd, -1);
    ASSERT_TRUE(child.problem);
    EXPECT_EQ(child.problem->text, "cannot start /nonexistent/kestrova: No such file or directory");
    EXPECT_EQ(child.problem->kind, platform::ProblemKind::Missing);
    const StartedChild none = StartOnSocketPair({});
    ASSERT_TRUE(none.problem);
    EXPECT_EQ(none.problem->text, "no program to start");
    EXPECT_EQ(none.problem->kind, platform::ProblemKind::InputOutput);
}

TEST(ChildProcessTest, PrivateDirectoriesAreTheUsersOwnAndTheirFilesNew) {
    platform::MaybeProblem problem;
    const std::string directory = MakePrivateDirectory("kestrova-child-test", problem);
    ASSERT_NE(directory, "") << problem->text;
    struct stat facts {};
    ASSERT_EQ(stat(directory.c_str(), &facts), 0);
    EXPECT_EQ(facts.st_mode & 0777, 0700u);

    const std::string file = directory + "/DOOR32.SYS";
    EXPECT_TRUE(WriteNewFile(file, "0\r\n"));
    ASSERT_EQ(stat(file.c_str(), &facts), 0);
    EXPECT_EQ(facts.st_mode & 0777, 0600u);
    EXPECT_FALSE(WriteNewFile(file, "again"));  // something is there already

    // A planted link is never followed, and removing the directory leaves its target alone.
    const std::string outside = directory + ".outside";
    ASSERT_TRUE(WriteNewFile(outside, "keep"));
    const std::string link = directory + "/link";
    ASSERT_EQ(symlink(outside.c_str(), link.c_str()), 0);
    EXPECT_FALSE(WriteNewFile(link, "overwritten"));
    RemovePrivateDirectory(directory);
    EXPECT_FALSE(std::filesystem::exists(directory));
    ASSERT_TRUE(std::filesystem::exists(outside));
    EXPECT_EQ(std::filesystem::file_size(outside), 4u);
    std::filesystem::remove(outside);
}

}  // namespace
}  // namespace platform::child_process
