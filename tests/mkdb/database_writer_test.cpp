// Tests of the database writer in a directory others may write into: a crash at every step
// leaves the old pair or the new one once the next run has looked, leftovers are cleared,
// planted links are never written through, new files get 0644 less the umask, and a second
// writer waits for the first.
#include "mkdb/database_writer.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

#include "mkdb/mkdb_commands.h"
#include "mkdb/sample_listings.h"
#include "support/listing_fixture.h"
#include "support/mkdb_run.h"

namespace mkdb {
namespace {

namespace fs = std::filesystem;

using testsupport::RunTool;
using testsupport::ToolRun;

// Directory iteration has no set order, so the names are sorted to compare equal to a literal
// list. Hidden files are listed too, which is how leftovers and the lock file show up; names with
// a leading dot sort first.
std::vector<std::string> FilesIn(const fs::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The pair, and the builders' lock file that the first writer made.
const std::vector<std::string> PairOnly{".kestrova.lock", "NORTH.DAT", "NORTH.HMS"};

// The old pair: 5 homes from seed 1; the new pair (the helper's): 7 homes from seed 2.
constexpr SampleDatabase OldNorth{"NORTH", 5, "Helper", "Written by the helper", 1, "141|142"};
// Must stay in step with the 7 and the 2 that RunHelper and the waiting test pass to the helper;
// otherwise no pair the helper writes would ever match these hashes.
constexpr SampleDatabase NewNorth{"NORTH", 7, "Helper", "Written by the helper", 2, "141|142"};

// Compared as one value, so a mixed pair, with one file old and the other new, equals neither the
// old pair nor the new.
struct PairHashes {
    std::uint64_t home;
    std::uint64_t index;
    bool operator==(const PairHashes&) const = default;
};

PairHashes HashesOf(const fs::path& directory) {
    return {testsupport::FileHash(directory / "NORTH.HMS"),
            testsupport::FileHash(directory / "NORTH.DAT")};
}

// Writes the sample into a scratch directory of its own and hashes it there. The comparison relies
// on the same sample giving the same bytes each time it is written.
PairHashes HashesOfSample(const SampleDatabase& sample) {
    testsupport::ScratchDirectory elsewhere;
    EXPECT_TRUE(WriteSampleDatabase(elsewhere.Path().string(), sample));
    return HashesOf(elsewhere.Path());
}

// Runs the helper through the shell, to be killed or paused at the given step. Steps such as
// "files begun" contain spaces, hence the single quotes, and so neither a path nor a step may
// contain one. The result is the raw status from system, of use only as zero or not zero.
int RunHelper(const fs::path& directory, std::string_view step, std::string_view action,
              const fs::path& signals) {
    const std::string command = std::string(KESTROVA_INTERRUPTED_WRITER) + " '" +
                                directory.string() + "' NORTH 7 2 '" + std::string(step) + "' " +
                                std::string(action) + " '" + signals.string() + "'";
    return std::system(command.c_str());
}

// Waits (at most 30 s) for `done` to hold.
template <typename Condition>
bool WaitFor(Condition done) {
    // The steady clock keeps a change of the system time from shortening or stretching the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

TEST(DatabaseWriterTest, AKillAtAnyStepLeavesTheWholeOldPairOrTheWholeNewOne) {
    const PairHashes oldPair = HashesOfSample(OldNorth);
    const PairHashes newPair = HashesOfSample(NewNorth);
    // If both pairs hashed alike, the table below could not tell which one was left.
    ASSERT_NE(oldPair, newPair);
    // The turning point is "swap marked". A run killed before it is undone and the old pair stays;
    // one killed from then on is carried forward to the new pair. At that very step both files in
    // place are still the old ones, so export reads 5 homes although the next writer will finish
    // the swap to 7. After "done" there is nothing to recover and the writer says nothing of it.
    const struct {
        std::string_view step;
        bool newPairAfter;
        std::string_view doorOpens;  // the start of what export says of the pair it read
        std::string_view recovery;   // what the next writer says it did
    } cases[] = {
        {"files begun", false, "NORTH: 5 homes exported\n",
         "removed 2 files that an earlier run of NORTH left unfinished"},
        {"files written", false, "NORTH: 5 homes exported\n",
         "removed 2 files that an earlier run of NORTH left unfinished"},
        {"swap marked", true, "NORTH: 5 homes exported\n",
         "finished putting in place the NORTH pair that an earlier run had written"},
        {"index in place", true, "NORTH: 7 homes exported\n",
         "finished putting in place the NORTH pair that an earlier run had written"},
        {"home in place", true, "NORTH: 7 homes exported\n",
         "finished putting in place the NORTH pair that an earlier run had written"},
        {"done", true, "NORTH: 7 homes exported\n", ""},
    };
    for (const auto& c : cases) {
        testsupport::ScratchDirectory scratch;
        // The database gets a directory of its own, so that whatever the helper puts in the
        // scratch directory itself does not show up in the listings.
        fs::create_directory(scratch / "db");
        ASSERT_TRUE(WriteSampleDatabase((scratch / "db").string(), OldNorth));
        // A status other than zero shows that the helper was stopped and did not run to its normal
        // end.
        EXPECT_NE(RunHelper(scratch / "db", c.step, "kill", scratch.Path()), 0) << c.step;
        // Taken before the reading commands run, to be compared after them: they must neither
        // clear nor finish anything.
        const std::vector<std::string> left = FilesIn(scratch / "db");

        // Reading commands read the pair a door would open and leave what the run left.
        const ToolRun check = RunTool({"check", "NORTH", "--dir", (scratch / "db").string()});
        EXPECT_EQ(check.status, ExitSuccess) << c.step << "\n" << check.out;
        EXPECT_EQ(check.err, "") << c.step;
        const ToolRun exported = RunTool({"export", "NORTH", "--dir", (scratch / "db").string()});
        EXPECT_EQ(exported.status, ExitSuccess) << c.step << "\n" << exported.err;
        // Only the start is compared, and it carries the number of homes, which tells the old pair
        // from the new.
        EXPECT_TRUE(exported.err.starts_with(c.doorOpens)) << c.step << "\n" << exported.err;
        EXPECT_EQ(FilesIn(scratch / "db"), left) << c.step;

        // A writer puts it right first (and then refuses to replace the pair without --force).
        const ToolRun writer = RunTool({"sample", "--name", "NORTH", "--homes", "3", "--seed", "9",
                                        "--out", (scratch / "db").string()});
        // The recovery line comes before the refusal, which shows that the directory is put right
        // even by a run that then writes nothing. With no recovery due, the refusal stands alone.
        EXPECT_EQ(writer.err,
                  (c.recovery.empty() ? std::string()
                                      : "kestrova-mkdb: " + std::string(c.recovery) + "\n") +
                      "kestrova-mkdb: NORTH.HMS already exists; add --force to replace it "
                      "(nothing written)\n")
            << c.step;
        EXPECT_EQ(FilesIn(scratch / "db"), PairOnly) << c.step;
        // As the writer was refused, the pair hashed here is the recovered one and not its three
        // homes from seed 9.
        EXPECT_EQ(HashesOf(scratch / "db"), c.newPairAfter ? newPair : oldPair) << c.step;
    }
}

TEST(DatabaseWriterTest, TheNextBuildClearsWhatAnUnfinishedRunLeft) {
    testsupport::ScratchDirectory scratch;
    // Two leftovers of NORTH under different naming schemes, both to be removed; these are the 2
    // files in the message.
    testsupport::WriteBytes(".NORTH.HMS.new-a1b2c3d4e5f6", std::string(1 << 20, ' '));
    testsupport::WriteBytes(".NORTH.DAT.partial", std::string(4096, '\0'));  // earlier versions
    // Belongs to another database, so a build of NORTH must leave it alone.
    testsupport::WriteBytes(".SOUTH.HMS.new-a1b2c3d4e5f6", "another database's");
    testsupport::WriteBytes("homes.csv", "price,area\n90000,141\n");
    // The name is in lower case, yet the leftovers in upper case are still recognised as its own.
    const ToolRun run =
        RunTool({"build", "homes.csv", "--name", "north", "--description", "North"});
    EXPECT_EQ(run.status, ExitSuccess) << run.err;
    EXPECT_EQ(run.err,
              "kestrova-mkdb: removed 2 files that an earlier run of NORTH left unfinished\n");
    EXPECT_EQ(FilesIn(scratch.Path()),
              (std::vector<std::string>{".SOUTH.HMS.new-a1b2c3d4e5f6", ".kestrova.lock",
                                        "NORTH.DAT", "NORTH.HMS", "homes.csv"}));
}

TEST(DatabaseWriterTest, LinksPlantedUnderTheTemporaryNamesAreNeverWrittenThrough) {
    testsupport::ScratchDirectory scratch;
    fs::create_directory(scratch / "db");
    testsupport::WriteBytes("victim", "root's own file");
    // The victim stays writable for its owner, who also runs the test, so a write through a link
    // would succeed and show up. On a read-only file the test could pass for the wrong reason.
    fs::permissions("victim", fs::perms::owner_read | fs::perms::owner_write);
    // Covers home, index and swap names, both fixed and with a suffix, each a link to the victim
    // outside the database directory.
    for (const char* planted : {".NORTH.HMS.partial", ".NORTH.DAT.partial", ".NORTH.DAT.previous",
                                ".NORTH.swap", ".NORTH.swap.new-a1b2c3d4e5f6"}) {
        fs::create_symlink(scratch / "victim", scratch / "db" / planted);
    }
    testsupport::WriteBytes("homes.csv", "price,area\n90000,141\n");
    const std::string out = (scratch / "db").string();
    // The first run creates the pair and needs no --force; the second replaces it, so both ways of
    // writing are tried in the same directory.
    EXPECT_EQ(RunTool({"build", "homes.csv", "--name", "NORTH", "--description", "x", "--out", out})
                  .status,
              ExitSuccess);
    EXPECT_EQ(RunTool({"sample", "--name", "NORTH", "--homes", "3", "--seed", "1", "--out", out,
                       "--force"})
                  .status,
              ExitSuccess);
    EXPECT_EQ(testsupport::ReadBytes("victim"), "root's own file");
    // The links themselves are gone as well, not just left unused.
    EXPECT_EQ(FilesIn(scratch / "db"), PairOnly);
}

TEST(DatabaseWriterTest, NewFilesGetMode0644LessTheUmask) {
    // With umask 0 the mode is 0644 and not 0666, so group and others never get write permission.
    // With 027 it is 0640: the group keeps reading and others get nothing.
    const struct {
        mode_t umask;
        fs::perms perms;
    } cases[] = {
        {0, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                fs::perms::others_read},
        {027, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read},
    };
    for (const auto& c : cases) {
        testsupport::ScratchDirectory scratch;
        // The umask belongs to the whole process, so the old one is put back straight after the
        // write. The assertion comes only after that, because a failing one leaves the test at
        // once and would pass the changed umask on to later tests.
        const mode_t before = ::umask(c.umask);
        const bool written = WriteSampleDatabase(scratch.Path().string(), OldNorth);
        ::umask(before);
        ASSERT_TRUE(written);
        for (const char* file : {"NORTH.HMS", "NORTH.DAT"})
            EXPECT_EQ(fs::status(scratch / file).permissions(), c.perms) << file << " " << c.umask;
    }
}

TEST(DatabaseWriterTest, ASecondWriterOfTheDirectoryWaitsForTheFirst) {
    testsupport::ScratchDirectory scratch;
    fs::create_directory(scratch / "db");
    ASSERT_TRUE(WriteSampleDatabase((scratch / "db").string(), OldNorth));
    const PairHashes oldPair = HashesOf(scratch / "db");
    testsupport::WriteBytes("homes.csv", "price,area\n90000,141\n95000,142\n");

    // The first writer stops with both new files written, holding the lock.
    const std::string first = std::string(KESTROVA_INTERRUPTED_WRITER) + " '" +
                              (scratch / "db").string() + "' NORTH 7 2 'files written' pause '" +
                              scratch.Path().string() + "' >/dev/null 2>&1 &";
    // The command ends in &, so the shell returns at once, and the zero shows only that it was
    // started.
    ASSERT_EQ(std::system(first.c_str()), 0);
    // Without this wait the second writer could take the lock first, and there would be nothing
    // for it to wait for.
    ASSERT_TRUE(WaitFor([&] { return fs::exists(scratch / "reached"); }));

    // Also runs in the background, since it blocks until the first writer is done. Its exit status
    // is written to a file after it ends, so that file doubles as the sign that it has finished.
    const std::string second = "(" + std::string(KESTROVA_MKDB) +
                               " build homes.csv --name NORTH --description Second --force --out "
                               "db >second.out 2>second.err; echo $? >second.status) &";
    ASSERT_EQ(std::system(second.c_str()), 0);
    ASSERT_TRUE(WaitFor(
        [&] { return testsupport::ReadBytes("second.err").find("waiting") != std::string::npos; }));
    // Holds the helper's process number and a line end, which is cut off below. The program name
    // in the message stops at "interrupted_wri" because Linux keeps only 15 characters of a
    // process name.
    const std::string helper = testsupport::ReadBytes(scratch / "reached");
    EXPECT_EQ(testsupport::ReadBytes("second.err"),
              "kestrova-mkdb: process " + helper.substr(0, helper.size() - 1) +
                  " (interrupted_wri, user " + ::getpwuid(::geteuid())->pw_name +
                  ") is writing into db; waiting up to 60 seconds for it to finish\n");
    EXPECT_EQ(HashesOf(scratch / "db"), oldPair);  // neither has touched the pair yet

    // Lets the first writer go on and finish, which frees the lock for the second.
    testsupport::WriteBytes("release", "");
    // Waits for a status of exactly 0, so a second writer that failed would show up here as a
    // timeout. The 30 seconds are well within the 60 that the tool itself is ready to wait.
    ASSERT_TRUE(WaitFor([&] { return testsupport::ReadBytes("second.status") == "0\n"; }));
    EXPECT_EQ(testsupport::ReadBytes("second.out"),
              "NORTH: 2 homes written to db/NORTH.HMS and db/NORTH.DAT\n");
    // Three records are the header and the two homes from the CSV. The first writer's 7 homes
    // would make eight, so the second one's pair is the one that stays.
    EXPECT_EQ(fs::file_size(scratch / "db" / "NORTH.HMS"), 3u * database::HomeRecordLength);
    EXPECT_EQ(FilesIn(scratch / "db"), PairOnly);
    EXPECT_EQ(fs::file_size(scratch / "db" / "NORTH.DAT"), 3u * database::IndexRecordLength);
}

}  // namespace
}  // namespace mkdb
