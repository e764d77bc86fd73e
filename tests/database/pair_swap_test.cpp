// Tests of opening a database while kestrova-mkdb replaces it: the pair a door opens always
// comes from one build, under rebuilds running at the same time, after a builder was killed
// between its renames, while a builder is stopped between them, and in a read-only directory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "database/listing_files.h"
#include "mkdb/sample_listings.h"
#include "platform/system/files.h"
#include "search/index_reader.h"
#include "support/listing_fixture.h"
#include "support/unprivileged.h"

namespace database {
namespace {

namespace fs = std::filesystem;

// The old pair: 5 homes from seed 1; the pair the helper writes: 7 homes from seed 2.
constexpr mkdb::SampleDatabase OldNorth{"NORTH", 5,        "Helper", "Written by the helper",
                                        1,       "141|142"};

std::string Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// What a door sees of the open pair: the homes its index holds, the homes its home file holds,
// the count the header gives, and whether every home's price is the price its index record
// has (which it is only for a pair written by one build).
struct SeenPair {
    std::int64_t indexHomes = 0;
    std::int64_t homeRecords = 0;
    std::string headerCount;
    bool pricesAgree = true;
};

SeenPair LookAtOpenPair() {
    SeenPair seen;
    seen.indexHomes = IndexRecordCount() - 1;
    HomeRecord home;
    ReadHomeRecord(1, home);
    seen.headerCount = Trimmed(home.Field(HomeField::squareFeet));
    while (ReadHomeRecord(static_cast<std::int32_t>(seen.homeRecords) + 2, home))
        ++seen.homeRecords;
    // The search's own reader, as a search reads the index.
    search::OpenIndexReader();
    IndexRecord index;
    for (std::int32_t number = 2; search::ReadScanRecord(number, index); ++number) {
        ReadHomeRecord(number, home);
        if (Trimmed(home.Field(HomeField::price)) != std::to_string(index.price))
            seen.pricesAgree = false;
    }
    search::CloseIndexReader();
    return seen;
}

class PairSwapTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directory(scratch_ / "db");
        platform::files::SetDataDirectory((scratch_ / "db").string());
    }
    void TearDown() override {
        CloseListingFiles();
        platform::files::CloseAllFiles();
        platform::files::SetDataDirectory(".");
    }
    std::string HelperCommand(std::string_view step, std::string_view action) const {
        return std::string(KESTROVA_INTERRUPTED_WRITER) + " '" + (scratch_ / "db").string() +
               "' NORTH 7 2 '" + std::string(step) + "' " + std::string(action) + " '" +
               scratch_.Path().string() + "'";
    }
    testsupport::ScratchDirectory scratch_;
};

TEST_F(PairSwapTest, AfterABuilderWasKilledTheDoorOpensAWholePair) {
    const struct {
        std::string_view step;
        std::int64_t homes;  // 5: the old pair, 7: the new one
    } cases[] = {
        {"files written", 5},
        {"swap marked", 5},
        {"index in place", 7},
        {"home in place", 7},
    };
    for (const auto& c : cases) {
        for (const auto& entry : fs::directory_iterator(scratch_ / "db")) fs::remove(entry);
        ASSERT_TRUE(mkdb::WriteSampleDatabase((scratch_ / "db").string(), OldNorth));
        EXPECT_NE(std::system(HelperCommand(c.step, "kill").c_str()), 0) << c.step;

        ASSERT_TRUE(OpenListingFiles("NORTH.HMS   ")) << c.step;
        const SeenPair seen = LookAtOpenPair();
        EXPECT_EQ(seen.indexHomes, c.homes) << c.step;
        EXPECT_EQ(seen.homeRecords, c.homes) << c.step;
        EXPECT_EQ(seen.headerCount, std::to_string(c.homes)) << c.step;
        EXPECT_TRUE(seen.pricesAgree) << c.step;
        CloseListingFiles();
    }
}

TEST_F(PairSwapTest, ADamagedSwapMarkerIsRefusedWithItsReason) {
    ASSERT_TRUE(mkdb::WriteSampleDatabase((scratch_ / "db").string(), OldNorth));
    testsupport::WriteBytes(scratch_ / "db" / ".NORTH.swap", "kestrova-mkdb swap 1\nhalf a line");
    EXPECT_FALSE(OpenListingFiles("NORTH.HMS   "));
    EXPECT_FALSE(ListingFilesOpen());
    EXPECT_EQ(platform::files::OpenFileCount(), 0);
    EXPECT_EQ(LastOpenFailure().file, "NORTH.HMS");
    EXPECT_EQ(LastOpenFailure().reason,
              "NORTH.HMS: an unfinished rebuild left .NORTH.swap, which cannot be read; the "
              "next kestrova-mkdb build of NORTH removes it");
}

TEST_F(PairSwapTest, ADoorWaitsForABuilderStoppedBetweenItsRenames) {
    ASSERT_TRUE(mkdb::WriteSampleDatabase((scratch_ / "db").string(), OldNorth));
    // The builder stops with the new index in place and the old home file still there; "ended"
    // says it has ended, so that the scratch directory goes only after the builder's last step.
    const std::string ended = (scratch_.Path() / "ended").string();
    ASSERT_EQ(std::system(("(" + HelperCommand("index in place", "pause") + "; : >'" + ended +
                           "') &")
                              .c_str()),
              0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!fs::exists(scratch_ / "reached") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(scratch_ / "reached"));

    std::future<bool> opened =
        std::async(std::launch::async, [] { return OpenListingFiles("NORTH.HMS   "); });
    testsupport::WriteBytes(scratch_ / "release", "");
    ASSERT_TRUE(opened.get()) << LastOpenFailure().reason;
    const SeenPair seen = LookAtOpenPair();
    EXPECT_EQ(seen.indexHomes, 7);
    EXPECT_EQ(seen.homeRecords, 7);
    EXPECT_TRUE(seen.pricesAgree);
    // The door needs no lock, so it may open the pair before the builder has finished.
    while (!fs::exists(ended) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(fs::exists(ended));
}

TEST_F(PairSwapTest, APairIsOpenedInADirectoryTheDoorCannotWrite) {
    ASSERT_TRUE(mkdb::WriteSampleDatabase((scratch_ / "db").string(), OldNorth));
    testsupport::GiveToUnprivilegedUser(scratch_.Path());
    fs::permissions(scratch_ / "db", fs::perms(0555));
    const std::string result = testsupport::AsUnprivilegedUser([&] {
        if (::access((scratch_ / "db").c_str(), W_OK) == 0) return std::string("writable");
        return std::string(OpenListingFiles("NORTH.HMS") ? "opened" : LastOpenFailure().reason);
    });
    fs::permissions(scratch_ / "db", fs::perms(0755));
    EXPECT_EQ(result, "opened");
}

// One rebuild after another of one name, alternating two databases of different home counts,
// while 8 doors open it and search it again and again: every door sees whole pairs only.
TEST_F(PairSwapTest, DoorsOpeningDuringRebuildsAlwaysSeeWholePairs) {
    constexpr int Rebuilds = 500;
    constexpr int Doors = 8;
    const auto writeCsv = [&](const std::string& name, int homes, int firstPrice) {
        std::string text = "price,area\n";
        for (int i = 0; i < homes; ++i)
            text +=
                std::to_string(firstPrice + 1000 * i) + ",14" + std::to_string(1 + i % 2) + "\n";
        testsupport::WriteBytes(scratch_ / name, text);
    };
    writeCsv("forty.csv", 40, 100000);
    writeCsv("seventy.csv", 70, 500000);
    const auto buildOf = [&](const std::string& csv) {
        return std::string(KESTROVA_MKDB) + " build '" + (scratch_ / csv).string() +
               "' --name NORTH --description Rebuilt --force --out '" + (scratch_ / "db").string() +
               "' >/dev/null";
    };
    ASSERT_EQ(std::system(buildOf("forty.csv").c_str()), 0);

    std::vector<pid_t> doors;
    for (int door = 0; door < Doors; ++door) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // A door: opens, searches and looks at every home until told to stop; writes one
            // line per pair it saw that was not whole, and the counts it saw.
            std::ostringstream report;
            std::set<std::int64_t> counts;
            int refused = 0;
            while (!fs::exists(scratch_ / "stop")) {
                if (!OpenListingFiles("NORTH.HMS   ")) {
                    if (++refused == 1) report << "refused: " << LastOpenFailure().reason << "\n";
                    continue;
                }
                const SeenPair seen = LookAtOpenPair();
                CloseListingFiles();
                counts.insert(seen.indexHomes);
                if (seen.homeRecords != seen.indexHomes ||
                    seen.headerCount != std::to_string(seen.indexHomes) || !seen.pricesAgree)
                    report << "mixed: index " << seen.indexHomes << ", home file "
                           << seen.homeRecords << ", header " << seen.headerCount << "\n";
            }
            for (const std::int64_t count : counts) report << "saw " << count << "\n";
            std::ofstream(scratch_ / ("door" + std::to_string(door))) << report.str();
            ::_exit(0);
        }
        doors.push_back(child);
    }
    std::string script = "for i in $(seq " + std::to_string(Rebuilds / 2) + "); do " +
                         buildOf("seventy.csv") + " && " + buildOf("forty.csv") +
                         " || exit 1; done";
    const int rebuilt = std::system(script.c_str());
    testsupport::WriteBytes(scratch_ / "stop", "");
    for (const pid_t child : doors) ::waitpid(child, nullptr, 0);
    EXPECT_EQ(rebuilt, 0);

    std::set<std::string> seenCounts;
    for (int door = 0; door < Doors; ++door) {
        std::istringstream report(
            testsupport::ReadBytes(scratch_ / ("door" + std::to_string(door))));
        for (std::string line; std::getline(report, line);) {
            if (line.starts_with("saw ")) {
                seenCounts.insert(line);
                EXPECT_TRUE(line == "saw 40" || line == "saw 70") << line;
            } else {
                ADD_FAILURE() << "door " << door << ": " << line;
            }
        }
    }
    EXPECT_EQ(seenCounts, (std::set<std::string>{"saw 40", "saw 70"}));
}

}  // namespace
}  // namespace database
