// Tests of the builders' lock as other users meet it: a user who only reads the databases
// cannot hold up a build or a door, a builder's wait for another holder ends and names it, the
// lock file is the builders' own, and a stalled export holds up nobody.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "database/listing_files.h"
#include "mkdb/database_writer.h"
#include "mkdb/mkdb_commands.h"
#include "mkdb/sample_listings.h"
#include "platform/system/files.h"
#include "support/listing_fixture.h"
#include "support/mkdb_run.h"
#include "support/unprivileged.h"

namespace mkdb {
namespace {

namespace fs = std::filesystem;
using testsupport::RunTool;
using testsupport::ToolRun;

// Five homes here against the two of homes.csv let a test tell the pairs apart: homes start at
// record 2, so the index counts 6 records for this pair and 3 after a rebuild.
constexpr SampleDatabase North{"NORTH", 5, "Tester", "North side", 1, "141|142"};

// The result points into the C library's static storage, which a later getpwnam or getpwuid call
// may overwrite.
passwd* Nobody() { return ::getpwnam("nobody"); }

std::string UserNameOf(uid_t user) { return ::getpwuid(user)->pw_name; }

// The kernel keeps at most 15 characters of the name, so it can be shorter than the binary's file
// name. A forked child keeps it, so it also names a LockHolder's process.
std::string ThisProgram() {
    std::ifstream comm("/proc/self/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

// A process (of user nobody when `asNobody`) holding a flock of `path` until the object goes.
class LockHolder {
  public:
    // Returns only after the child has reported on its lock attempt, so a caller may rely on the
    // lock as soon as Said() gives "held". The pipe `ready` carries that report; `stay` keeps the
    // child alive until the parent closes its end.
    LockHolder(const fs::path& path, int operation, bool asNobody) {
        int ready[2];
        int stay[2];
        if (::pipe(ready) != 0 || ::pipe(stay) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(stay[1]);
            const passwd* nobody = Nobody();
            std::string said = "held";
            // The order matters: once setuid has given up root, setgroups and setgid would be
            // refused. The file is opened after this, so it is nobody's rights that decide whether
            // it can be.
            if (asNobody && (::setgroups(0, nullptr) != 0 || ::setgid(nobody->pw_gid) != 0 ||
                             ::setuid(nobody->pw_uid) != 0))
                said = "cannot become nobody";
            // Read access is enough for flock, even for an exclusive lock, so whoever can open a
            // file for reading can also lock it.
            const int file = said == "held" ? ::open(path.c_str(), O_RDONLY | O_CLOEXEC) : -1;
            if (said == "held" && file < 0) said = "cannot open";
            // Without LOCK_NB a lock held elsewhere would block the child before it reports, and
            // the parent would wait in its read.
            if (file >= 0 && ::flock(file, operation | LOCK_NB) != 0) said = "cannot lock";
            (void)!::write(ready[1], said.data(), said.size());
            ::close(ready[1]);
            char byte;
            // Blocks until the parent closes its end of `stay`, when read returns 0. The child had
            // to close its own copy of that end first, or the end of the pipe would never come.
            // _exit then skips the exit handlers and buffered output inherited from the test
            // process.
            while (::read(stay[0], &byte, 1) > 0) {
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(stay[0]);
        stay_ = stay[1];
        char text[64];
        // The parent has closed its copy of the write end, so a child that dies without a word
        // gives 0 bytes here and an empty report instead of a hang.
        const ssize_t got = ::read(ready[0], text, sizeof text);
        said_.assign(text, got > 0 ? static_cast<std::size_t>(got) : 0);
        ::close(ready[0]);
    }
    // Closing the pipe must come before waitpid, since the child ends only when the pipe does. Its
    // exit drops the flock, so the lock is gone by the time the next case starts.
    ~LockHolder() {
        if (stay_ >= 0) ::close(stay_);
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    }
    // A copy would close the same descriptor and wait for the same child a second time.
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    // Either "held" or what went wrong: "cannot become nobody", "cannot open" or "cannot lock".
    // Empty when the pipes or the fork failed.
    const std::string& Said() const { return said_; }
    pid_t Pid() const { return pid_; }

  private:
    // With -1 in both members the destructor has nothing to do after a constructor that returned
    // early.
    pid_t pid_ = -1;
    int stay_ = -1;
    std::string said_;
};

class BuildLockTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Skipping in SetUp keeps the test body from running, but TearDown still runs.
        if (!testsupport::RunningAsRoot()) GTEST_SKIP() << "needs root to act as user nobody";
        fs::create_directory(scratch_ / "db");
        ASSERT_TRUE(WriteSampleDatabase((scratch_ / "db").string(), North));
        // User nobody needs search permission on the scratch directory to reach anything in db
        // below it.
        fs::permissions(scratch_.Path(), fs::perms(0755));
        testsupport::WriteBytes(scratch_ / "homes.csv", "price,area\n90000,141\n95000,142\n");
    }
    // The open database and the data directory belong to the whole process, so they are put back
    // here even when an ASSERT left the test body early.
    void TearDown() override {
        database::CloseListingFiles();
        platform::files::CloseAllFiles();
        platform::files::SetDataDirectory(".");
    }
    // NORTH already exists from SetUp, hence --force. A wait of "0" turns a lock conflict into an
    // immediate failure.
    ToolRun Build(const std::string& wait) const {
        return RunTool({"build", (scratch_ / "homes.csv").string(), "--name", "NORTH",
                        "--description", "Rebuilt", "--force", "--wait", wait, "--out",
                        (scratch_ / "db").string()});
    }
    testsupport::ScratchDirectory scratch_;
};

// Whatever a user who may only read the databases locks, a build and a door go straight on.
TEST_F(BuildLockTest, AReaderCannotHoldUpABuildOrADoor) {
    // User nobody can open the directory and the home file and therefore lock them, so builds must
    // not depend on locks there. The builders' lock file has to refuse the open itself, because
    // any successful open would be enough to lock it.
    const struct {
        std::string_view what;
        std::string_view file;
        int operation;
        std::string_view said;
    } cases[] = {
        {"the directory, alone", "", LOCK_EX, "held"},
        {"the directory, shared", "", LOCK_SH, "held"},
        {"the home file, alone", "NORTH.HMS", LOCK_EX, "held"},
        {"the builders' lock file", ".kestrova.lock", LOCK_EX, "cannot open"},
    };
    for (const auto& c : cases) {
        // The empty file name of the first two cases leaves the path "db/", the directory itself.
        // The holder lives to the end of the iteration, so its lock covers both the build and the
        // open.
        const LockHolder reader(scratch_ / "db" / c.file, c.operation, true);
        ASSERT_EQ(reader.Said(), c.said) << c.what;

        const ToolRun build = Build("0");
        EXPECT_EQ(build.status, ExitSuccess) << c.what << "\n" << build.err;
        EXPECT_EQ(build.err, "") << c.what;
        EXPECT_EQ(build.out, "NORTH: 2 homes written to " +
                                 (scratch_ / "db" / "NORTH.HMS").string() + " and " +
                                 (scratch_ / "db" / "NORTH.DAT").string() + "\n")
            << c.what;

        // The name is passed with trailing blanks, which the open has to accept.
        platform::files::SetDataDirectory((scratch_ / "db").string());
        EXPECT_TRUE(database::OpenListingFiles("NORTH.HMS   "))
            << c.what << ": " << database::LastOpenFailure().reason;
        EXPECT_EQ(database::IndexRecordCount(), 3) << c.what;
        database::CloseListingFiles();
    }
}

// A builder waits for another holder of the lock for --wait seconds at most, and says who it is
// and, only when it holds the lock alone, that it is writing.
TEST_F(BuildLockTest, TheWaitEndsAndNamesTheHolder) {
    const std::string db = (scratch_ / "db").string();
    const struct {
        int operation;
        std::string_view waiting;  // after "process PID (PROGRAM, user USER)"
        std::string_view givenUp;
    } cases[] = {
        {LOCK_EX, " is writing into ", " is still writing into it after 1 second"},
        {LOCK_SH, " holds the lock of ", " still holds its lock after 1 second"},
    };
    for (const auto& c : cases) {
        // The holder opens without O_CREAT, so the lock file must already be there from the sample
        // database written in SetUp. It stays the test's own user, whose name the message is
        // expected to give.
        const LockHolder holder(scratch_ / "db" / ".kestrova.lock", c.operation, false);
        ASSERT_EQ(holder.Said(), "held");
        const std::string who = "process " + std::to_string(holder.Pid()) + " (" + ThisProgram() +
                                ", user " + UserNameOf(::geteuid()) + ")";
        // The build is run with --force, so only giving up on the lock keeps the home file as it
        // was.
        const std::uint64_t before = testsupport::FileHash(scratch_ / "db" / "NORTH.HMS");

        const ToolRun build = Build("1");
        EXPECT_EQ(build.status, ExitDataError);
        // Only an exclusive holder is said to be writing; a shared one is just asked to let go.
        // Both cases print two lines, one when the wait starts and one when it ends.
        const std::string waitEnd =
            c.operation == LOCK_EX ? " for it to finish\n" : " for it to let go\n";
        EXPECT_EQ(build.err, "kestrova-mkdb: " + who + std::string(c.waiting) + db +
                                 "; waiting up to 1 second" + waitEnd +
                                 "kestrova-mkdb: cannot write into " + db + ": " + who +
                                 std::string(c.givenUp) + " (--wait SECONDS waits longer)\n");
        EXPECT_EQ(testsupport::FileHash(scratch_ / "db" / "NORTH.HMS"), before);
    }
}

// The lock file: made by the first builder for the directory's owner and its group only; a
// builder's own one that others may open is made private; another user's, or a link, is
// refused and named, and nothing is written.
TEST_F(BuildLockTest, TheLockFileIsTheBuildersOwn) {
    const passwd* nobody = Nobody();
    const fs::path db = scratch_ / "db";
    const fs::path lock = db / ".kestrova.lock";
    // `owner` and `mode` describe the lock file after the build. In the refused cases they are
    // what the planter left, showing that the builder did not take the file over.
    const struct {
        std::string_view what;
        std::function<void()> arrange;
        std::string_view problem;  // empty: written
        uid_t owner;
        unsigned mode;
    } cases[] = {
        {"made by root in nobody's directory",
         [&] {
             fs::remove(lock);
             // A failed ASSERT leaves only this lambda, not the test.
             ASSERT_EQ(::chown(db.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
         },
         "", nobody->pw_uid, 0660},
        {"root's own, open to all",
         [&] {
             fs::remove(lock);
             std::ofstream(lock).put('x');
             // Read permission for others would let any user take the lock, so the build must
             // clear those bits: 0644 becomes 0640.
             fs::permissions(lock, fs::perms(0644));
         },
         "", 0, 0640},
        {"planted by nobody in a directory all may write",
         [&] {
             fs::remove(lock);
             fs::permissions(db, fs::perms(01777));
             testsupport::AsUnprivilegedUser([&] {
                 std::ofstream(lock).put('x');
                 return std::string();
             });
         },
         ".kestrova.lock belongs to user nobody, not to the directory's owner or to you; remove "
         "it",
         nobody->pw_uid, 0644},
        {"a link planted by nobody",
         [&] {
             fs::remove(lock);
             fs::permissions(db, fs::perms(01777));
             testsupport::AsUnprivilegedUser([&] {
                 // Following the link would lead to the home file, whose hash is compared after
                 // the refused build.
                 fs::create_symlink(db / "NORTH.HMS", lock);
                 return std::string();
             });
         },
         ".kestrova.lock is a symbolic link", nobody->pw_uid, 0777},
    };
    for (const auto& c : cases) {
        // The cases change the owner and mode of db, so each one starts again from root's
        // directory with 0755.
        ASSERT_EQ(::chown(db.c_str(), 0, 0), 0);
        fs::permissions(db, fs::perms(0755));
        c.arrange();
        const std::uint64_t before = testsupport::FileHash(db / "NORTH.HMS");
        const ToolRun build = Build("0");
        if (c.problem.empty()) {
            EXPECT_EQ(build.status, ExitSuccess) << c.what << "\n" << build.err;
        } else {
            EXPECT_EQ(build.status, ExitDataError) << c.what;
            EXPECT_EQ(build.err, "kestrova-mkdb: cannot write into " + db.string() + ": " +
                                     std::string(c.problem) + "\n")
                << c.what;
            EXPECT_EQ(testsupport::FileHash(db / "NORTH.HMS"), before) << c.what;
        }
        // lstat looks at a planted link itself, whose mode on Linux is 0777, and not at NORTH.HMS
        // behind it.
        struct stat facts {};
        ASSERT_EQ(::lstat(lock.c_str(), &facts), 0) << c.what;
        EXPECT_EQ(facts.st_uid, c.owner) << c.what;
        EXPECT_EQ(facts.st_mode & 07777, c.mode) << c.what;
    }
}

// Waits (at most 30 s) for `done` to hold.
template <typename Condition>
bool WaitFor(Condition done) {
    // The steady clock keeps the limit right when the system time is changed. The condition is
    // tried at least once, then every 10 ms.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Whether process `pid` has a file open whose name ends in `name`.
bool HasOpen(const std::string& pid, const std::string& name) {
    std::error_code error;
    // The error code turns a process that has already gone into an empty range. Ask before the
    // file is replaced: for a removed file Linux appends " (deleted)" to the link, and the name no
    // longer matches.
    for (const auto& entry : fs::directory_iterator("/proc/" + pid + "/fd", error)) {
        if (fs::read_symlink(entry.path(), error).string().ends_with(name)) return true;
    }
    return false;
}

// An export writing into a pipe that nobody reads yet holds up neither a build nor a door, and
// once read it gives the whole pair it opened, though another was put in place meanwhile.
TEST(StalledExportTest, AStalledExportHoldsUpNobody) {
    testsupport::ScratchDirectory scratch;
    fs::create_directory(scratch / "db");
    // The export stalls only if its text outgrows the pipe's buffer. With Linux's default of 64
    // KiB, 2,000 homes need about 33 bytes each.
    constexpr SampleDatabase Big{"NORTH", 2000, "Tester", "North side", 1, "141|142"};
    ASSERT_TRUE(WriteSampleDatabase((scratch / "db").string(), Big));
    testsupport::WriteBytes(scratch / "homes.csv", "price,area\n90000,141\n95000,142\n");
    ASSERT_EQ(::mkfifo((scratch / "csv.fifo").c_str(), 0600), 0);

    // The reader opens the pipe at once but reads only after `release`.
    const std::string s = scratch.Path().string();
    // Opening a FIFO waits for the other end, so this shell runs in the background until the
    // exporter opens it. The file "read" is written after cat ends and so marks export.csv as
    // complete.
    const std::string reader = "sh -c 'exec 3<\"" + s + "/csv.fifo\"; while [ ! -e \"" + s +
                               "/release\" ]; do sleep 0.05; done; cat <&3 >\"" + s +
                               "/export.csv\"; echo done >\"" + s + "/read\"' &";
    ASSERT_EQ(std::system(reader.c_str()), 0);
    // The inner background job is the export itself, so $! is the process whose open files are
    // examined below. The outer subshell waits for it and records its exit status.
    const std::string exporter = "(" + std::string(KESTROVA_MKDB) + " export NORTH --dir '" + s +
                                 "/db' >'" + s + "/csv.fifo' 2>'" + s +
                                 "/export.err' & echo $! >'" + s +
                                 "/export.pid'; wait $!; echo $? >'" + s + "/export.status') &";
    ASSERT_EQ(std::system(exporter.c_str()), 0);
    // The final newline shows that the whole number has been written; it is removed before use.
    ASSERT_TRUE(
        WaitFor([&] { return testsupport::ReadBytes(scratch / "export.pid").ends_with("\n"); }));
    std::string pid = testsupport::ReadBytes(scratch / "export.pid");
    pid.pop_back();
    // The export must have the old pair open before the build replaces it, or it could export the
    // two new homes instead.
    ASSERT_TRUE(WaitFor([&] { return HasOpen(pid, "/db/NORTH.DAT"); }));

    const ToolRun build =
        RunTool({"build", (scratch / "homes.csv").string(), "--name", "NORTH", "--description",
                 "Rebuilt", "--force", "--wait", "0", "--out", (scratch / "db").string()});
    EXPECT_EQ(build.status, ExitSuccess) << build.err;
    platform::files::SetDataDirectory((scratch / "db").string());
    EXPECT_TRUE(database::OpenListingFiles("NORTH.HMS   ")) << database::LastOpenFailure().reason;
    EXPECT_EQ(database::IndexRecordCount(), 3);
    database::CloseListingFiles();
    // This test has no fixture to put the data directory back.
    platform::files::SetDataDirectory(".");

    testsupport::WriteBytes(scratch / "release", "");
    ASSERT_TRUE(
        WaitFor([&] { return testsupport::ReadBytes(scratch / "export.status") == "0\n"; }));
    // The exporter can finish while its last output is still in the pipe, so its status alone does
    // not mean that export.csv is whole.
    ASSERT_TRUE(WaitFor([&] { return testsupport::ReadBytes(scratch / "read") == "done\n"; }));
    const std::string csv = testsupport::ReadBytes(scratch / "export.csv");
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 2001);  // the header row and 2,000 homes
    EXPECT_TRUE(
        testsupport::ReadBytes(scratch / "export.err").starts_with("NORTH: 2000 homes exported\n"));
}

}  // namespace
}  // namespace mkdb
