// Tests of the database check: damaged copies of a sound database and what is found in each,
// and `kestrova-mkdb check` reporting them with its exit status.
#include "mkdb/database_check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <sstream>

#include "mkdb/mkdb_commands.h"
#include "mkdb/sample_listings.h"
#include "support/listing_fixture.h"
#include "support/mkdb_run.h"

namespace mkdb {
namespace {

using database::HomeField;
using database::HomeRecordLength;
using database::IndexRecordLength;
using Homes = std::vector<ListingHome>;

// Record 1 of each file is the header, so the five homes are records 2 to 6 and homes[i] is record
// i + 2. The record numbers in the expected findings all rest on this.
constexpr SampleDatabase Sound{"SOUND", 5, "Test", "Five sound homes", 7, "141|142"};

// The bytes of both files are kept in memory, so a test can damage them without touching the disk.
struct Files {
    std::string homes;
    std::string index;
};

// The change is made to the homes before either file is built, so both files get the same number
// of records and a finding comes only from the values changed. The header is handed over
// separately, which lets a case make its count disagree with the homes.
Files SoundFiles(const std::function<void(Homes&, ListingHeader&)>& change) {
    Homes homes = MakeSampleHomes(Sound);
    ListingHeader header = SampleHeader(Sound);
    change(homes, header);
    return {HomeFileContents(header, homes), IndexFileContents(homes)};
}

void NoChange(Homes&, ListingHeader&) {}

// A home holds its price twice, as the text shown and as the number searched. Both are set here so
// that an odd price brings up only the range finding and not a second one about the two differing.
void SetPrice(ListingHome& home, int price) {
    home[HomeField::price] = std::to_string(price);
    home.index.price = price;
}

// Sets both copies, as for the price. The searched one is a 16-bit number, so a value above 32767
// would not survive the cast; the largest used here is 12901.
void SetSquareFeet(ListingHome& home, int squareFeet) {
    home[HomeField::squareFeet] = std::to_string(squareFeet);
    home.index.squareFeet = static_cast<std::int16_t>(squareFeet);
}

TEST(DatabaseCheckTest, ASoundDatabaseHasNoFindings) {
    const Files files = SoundFiles(NoChange);
    EXPECT_EQ(CheckListingFiles(files.homes, files.index), std::vector<std::string>{});
}

// Both ends of the price and square-feet ranges belong to them, so the exact limits must pass; the
// next test goes one step past them. Baths are searched by class, not by count: class 0 agrees
// with a shown 0.5, and class 6, the highest, with a shown 6.
TEST(DatabaseCheckTest, ReachableExtremesAreNoFinding) {
    const Files files = SoundFiles([](Homes& homes, ListingHeader&) {
        SetPrice(homes[0], 5000);
        SetPrice(homes[1], 9950000);
        SetSquareFeet(homes[0], 100);
        SetSquareFeet(homes[1], 12900);
        homes[2].index.baths = 0;
        homes[2][HomeField::baths] = "0.5";
        homes[3].index.baths = 6;
        homes[3][HomeField::baths] = "6";
    });
    EXPECT_EQ(CheckListingFiles(files.homes, files.index), std::vector<std::string>{});
}

TEST(DatabaseCheckTest, DamagedRecordsAreFoundOneByOne) {
    using Findings = std::vector<std::string>;
    // Each case changes homes in an otherwise sound database and lists the findings in full and in
    // order, so an extra finding fails the case as surely as a lost one. They come record by
    // record.
    const struct {
        std::string_view what;
        std::function<void(Homes&, ListingHeader&)> change;
        Findings findings;
    } cases[] = {
        {"codes outside their tables",
         [](Homes& homes, ListingHeader&) {
             // Each code lies just outside its table: 18 where 17 is the last, -1 below the first,
             // 14 after 13 and 10 after 9. Three of them share record 3, to show that one bad code
             // does not hide the next.
             homes[1].index.area = 18;
             homes[1].index.heatType = -1;
             homes[1].index.financing4 = 14;
             homes[4].index.lotSize = 10;
         },
         {"record 3: area code 18 is not in its table (0 to 17)",
          "record 3: heat type code -1 is not in its table (0 to 8)",
          "record 3: financing 4 code 14 is not in its table (0 to 13)",
          "record 6: lot size code 10 is not in its table (0 to 9)"}},
        {"prices no range reaches",
         [](Homes& homes, ListingHeader&) {
             // The second and third prices miss the limits by one, on either side.
             SetPrice(homes[0], -5);
             SetPrice(homes[1], 4999);
             SetPrice(homes[2], 9950001);
         },
         {"record 2: price -5 is outside every price range (5000 to 9950000)",
          "record 3: price 4999 is outside every price range (5000 to 9950000)",
          "record 4: price 9950001 is outside every price range (5000 to 9950000)"}},
        {"sizes no range reaches",
         [](Homes& homes, ListingHeader&) {
             SetSquareFeet(homes[0], 99);
             SetSquareFeet(homes[1], 12901);
             // The shown text is blanked as well, and then only the negative number is reported,
             // with no finding that the two differ.
             homes[2].index.bedrooms = -1;
             homes[2][HomeField::bedrooms] = "";
         },
         {"record 2: square feet 99 is outside every square-feet range (100 to 12900)",
          "record 3: square feet 12901 is outside every square-feet range (100 to 12900)",
          "record 4: bedrooms -1 is below zero"}},
        {"baths stored as a count, not a class",
         [](Homes& homes, ListingHeader&) { homes[0].index.baths = 2.5f; },
         {"record 2: baths value 2.5 is not a bath class from 0 to 6, so a minimum-baths search "
          "compares it wrongly"}},
        {"shown one way, searched another",
         [](Homes& homes, ListingHeader&) {
             // Text and number are set apart by hand here, without SetPrice, because their
             // disagreement is the point. Each value would pass by itself: 125000 and 130000 are
             // both in range, and 3 is a bath class, though not the one for 2.5.
             homes[0][HomeField::price] = "125000";
             homes[0].index.price = 130000;
             homes[1][HomeField::bedrooms] = "3";
             homes[1].index.bedrooms = 2;
             homes[2][HomeField::baths] = "2.5";
             homes[2].index.baths = 3;
         },
         {"record 2: price shown as 125000 but searched as 130000",
          "record 3: bedrooms shown as 3 but searched as 2",
          "record 4: baths shown as 2.5 but searched as bath class 3"}},
        {"a header counting the wrong number of homes",
         [](Homes&, ListingHeader& header) { header.homesCount = 4; },
         {"the header gives the number of homes as \"    4\", but the home file holds 5"}},
    };
    for (const auto& c : cases) {
        const Files files = SoundFiles(c.change);
        EXPECT_EQ(CheckListingFiles(files.homes, files.index), c.findings) << c.what;
    }
}

TEST(DatabaseCheckTest, FilesThatDoNotPairUpAreFound) {
    using Findings = std::vector<std::string>;
    // The damage is done to the finished bytes, since these faults lie in the file lengths and not
    // in the values of a home. Copying 64 index bytes from offset 32 repeats records 2 and 3 as
    // records 7 and 8. Cutting 100 bytes from the home file leaves 919 of the last 1019, and that
    // partial record no longer counts as a home, so the counts are reported as 5 against 4.
    const struct {
        std::string_view what;
        std::function<void(Files&)> damage;
        Findings findings;
    } cases[] = {
        {"an index one record short",
         [](Files& files) { files.index.resize(files.index.size() - IndexRecordLength); },
         {"the home file has 5 homes but the index file 4: no search finds the homes in records "
          "6 to 6"}},
        {"an index with two records more",
         [](Files& files) { files.index += files.index.substr(IndexRecordLength, 64); },
         {"the index file has 7 homes but the home file 5: a search can find records 7 to 8, "
          "which have no home to show"}},
        {"a home file whose last record is cut short",
         [](Files& files) { files.homes.resize(files.homes.size() - 100); },
         {"record 6 of the home file is cut short: 919 of its 1019 bytes; the program shows that "
          "home blank",
          "the index file has 5 homes but the home file 4: a search can find records 6 to 6, which "
          "have no home to show",
          "the header gives the number of homes as \"    5\", but the home file holds 4"}},
        {"an index file whose last record is cut short",
         [](Files& files) { files.index += std::string(10, '\0'); },
         {"record 7 of the index file is cut short: 10 of its 32 bytes; the search stops before "
          "it"}},
        {"an empty home file",
         [](Files& files) { files.homes.clear(); },
         {"the home file has no header record (record 1)",
          "the index file has 5 homes but the home file 0: a search can find records 2 to 6, which "
          "have no home to show"}},
    };
    for (const auto& c : cases) {
        // Built anew for each case, because the damage changes the files in place.
        Files files = SoundFiles(NoChange);
        c.damage(files);
        EXPECT_EQ(CheckListingFiles(files.homes, files.index), c.findings) << c.what;
    }
}

using testsupport::RunTool;
using testsupport::ToolRun;

TEST(DatabaseCheckTest, CheckCommandReportsAndSetsItsExitStatus) {
    // The commands below that give no --dir still find the database, so they rely on the scratch
    // directory being the current one.
    testsupport::ScratchDirectory scratch;
    ASSERT_TRUE(WriteSampleDatabase(scratch.Path().string(), Sound));
    // The name is given in lower case and reported in upper case, as the files are named.
    const ToolRun sound = RunTool({"check", "sound"});
    EXPECT_EQ(sound.status, ExitSuccess);
    EXPECT_EQ(sound.out, "Checking SOUND.HMS and SOUND.DAT\nSOUND: no findings\n");

    // Takes exactly one record off the index, so the finding is a missing home and not a record
    // cut short.
    testsupport::ShortenFile(scratch / "SOUND.DAT", IndexRecordLength);
    const ToolRun damaged = RunTool({"check", "SOUND", "--dir", scratch.Path().string()});
    EXPECT_EQ(damaged.status, ExitDataError);
    EXPECT_NE(damaged.out.find("SOUND: the home file has 5 homes but the index file 4"),
              std::string::npos)
        << damaged.out;
    // The line break in front ties the match to the start of a line, and the one behind it to the
    // singular "finding".
    EXPECT_NE(damaged.out.find("\nSOUND: 1 finding\n"), std::string::npos) << damaged.out;

    // The home file stays, so the message can name the one that is missing beside it. A name
    // holding a path, as further down, is a usage error and not a data error: it is refused as an
    // argument.
    std::filesystem::remove(scratch / "SOUND.DAT");
    const ToolRun missing = RunTool({"check", "SOUND"});
    EXPECT_EQ(missing.status, ExitDataError);
    EXPECT_EQ(missing.err, "kestrova-mkdb: no SOUND.DAT beside SOUND.HMS\n");
    EXPECT_EQ(RunTool({"check", "NOWHERE"}).status, ExitDataError);
    EXPECT_EQ(RunTool({"check", "../SOUND"}).status, ExitUsageError);
}

TEST(DatabaseCheckTest, CheckReadsOnlyRegularFilesAndNeverWaits) {
    testsupport::ScratchDirectory scratch;
    ASSERT_TRUE(WriteSampleDatabase(scratch.Path().string(), Sound));
    std::filesystem::remove("SOUND.HMS");
    // Reading /dev/zero never reaches an end, so a check that read the link's target like any file
    // would hang here instead of failing.
    std::filesystem::create_symlink("/dev/zero", "SOUND.HMS");
    const ToolRun zero = RunTool({"check", "SOUND"});
    EXPECT_EQ(zero.status, ExitDataError);
    EXPECT_EQ(zero.err,
              "kestrova-mkdb: cannot read SOUND.HMS: not a regular file (a character device); "
              "nothing checked\n");

    ASSERT_TRUE(WriteSampleDatabase(scratch.Path().string(), Sound));  // the link replaced
    std::filesystem::remove("SOUND.DAT");
    // Opening a FIFO for reading normally blocks until someone opens it for writing, and nobody
    // does here. The check has to find out what the file is without waiting on it.
    ASSERT_EQ(::mkfifo("SOUND.DAT", 0600), 0);
    const ToolRun fifo = RunTool({"check", "SOUND"});
    EXPECT_EQ(fifo.status, ExitDataError);
    EXPECT_EQ(fifo.err,
              "kestrova-mkdb: cannot read SOUND.DAT: not a regular file (a FIFO); nothing "
              "checked\n");
}

TEST(DatabaseCheckTest, RecordsPastTheHighestRecordNumberAreReportedAsNeverSearched) {
    // With the header, 32799 homes make 32800 records, 33 more than the search can number. Copies
    // of one home are enough, as only their number matters.
    Homes homes(32799, MakeSampleHomes(Sound).front());
    const ListingHeader header = SampleHeader(Sound);
    const std::string homeBytes = HomeFileContents(header, homes);
    const std::string indexBytes = IndexFileContents(homes);
    EXPECT_EQ(CheckListingFiles(homeBytes, indexBytes),
              std::vector<std::string>{
                  "the index file has 32800 records, but the search reads only records 1 to "
                  "32767: the homes of records 32768 to 32800 are never searched"});
    // With the header this makes 32767 records, exactly the highest number the search reads, so
    // nothing is reported.
    homes.resize(32766);
    EXPECT_EQ(CheckListingFiles(HomeFileContents(header, homes), IndexFileContents(homes)),
              std::vector<std::string>{});
}

TEST(DatabaseCheckTest, HeaderBytesAreShownEscaped) {
    Files files = SoundFiles(NoChange);
    // Five bytes replace the five of the homes count, so the file keeps its length and the records
    // stay where they were. The first is an escape character: printed raw, the sequence would
    // clear many terminals, so the finding must spell it out as \x1b.
    files.homes.replace(150, 5, "\x1b[2J!");
    EXPECT_EQ(
        CheckListingFiles(files.homes, files.index),
        std::vector<std::string>{
            R"(the header gives the number of homes as "\x1b[2J!", but the home file holds 5)"});
}

}  // namespace
}  // namespace mkdb
