// The scan as a whole: stopping it with a key, keys used up, where it ends (end of file, a record
// cut short, the last record number there is), the 8000 limit of the list, a hang-up, and the
// screen and terminal output it leaves.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/system/process.h"
#include "platform/terminal/terminal.h"
#include "scan_fixture.h"
#include "search/progress_screen.h"
#include "search/search.h"

namespace searchtest {
namespace {

using platform::keyboard::Key;

using testsupport::Text;

// Runs the index scan over generated databases and checks the counts, match list, screen and files
// it leaves. A test sets the items, opens a keyboard, draws the progress screen where the screen
// matters and calls ScanIndex, which polls for keys as it goes and shows the abort notice itself.
// Several tests use a price range that every home meets, so homes found equals homes examined;
// others compare with a separate count. Tests that loop close the database after each round,
// because the next round writes and opens the same files again.
const std::string Esc = "\x1b";
// Three bytes that must come through as one key. They begin with the ESC byte, so a scan that
// looked at bytes instead of keys would stop on them.
const std::string UpArrowBytes = "\x1b[A";

// Homes that all meet the price range 5,000 to 9,950,000.
std::vector<IndexRecord> HomesAllPriced(int count) { return VariedHomes(count); }

// Returns the count with the blanks around it: 1 is " 1     ". Tests that need the number pass it
// to std::stoi, which skips leading blanks and stops at the first character that isn't a digit.
std::string CountField(const platform::ScreenSnapshot& screen, int row) {
    return Text(screen, row, search::CountColumn, 7);
}

class ScanTest : public SearchTest {
  protected:
    // VariedHomes gives prices from 5000 to 1,000,000, so each of its homes meets this range.
    void PriceSearch() { SetPriceRange(5000, 9950000); }
};

TEST_F(ScanTest, AbortKeysTypedAheadStopTheScanAfterTheFirstRecord) {
    for (const std::string& key : {std::string("Q"), std::string("q"), Esc}) {
        SCOPED_TRACE(key == Esc ? "ESC" : key);
        UseHomes(HomesAllPriced(50));
        PriceSearch();
        PipeKeyboard keyboard;
        keyboard.TypeAhead(key);
        keyboard.AnswerWaitsWith({"k"});
        // ScanIndex writes its counts onto a screen already drawn, and the fields read below
        // include the blanks drawn here.
        search::ShowSearchProgress();
        search::ScanIndex();
        EXPECT_TRUE(search::State.scanAborted);
        EXPECT_EQ(MatchListEntries(), std::vector<int>{2});
        // Each round expects 1 again without clearing State, so the scan must start its counts
        // from 0.
        EXPECT_EQ(search::State.matchCounts[criteria::PriceLowSlot], 1);
        ASSERT_EQ(keyboard.atWaits.size(), 1u);
        const platform::ScreenSnapshot& notice = keyboard.atWaits[0];
        EXPECT_EQ(Text(notice, 21, 12, 57),
                  "The Search has been aborted, press any key for main menu.");
        EXPECT_EQ(CountField(notice, search::ExaminedRow), " 1     ");
        EXPECT_EQ(CountField(notice, search::AllItemsRow), " 1     ");
        EXPECT_TRUE(keyboard.AllKeysUsed());
        database::CloseListingFiles();
    }
}

// Keys typed ahead are taken one a record, from the first record on, as polling the keyboard
// after every record would take them (the keyboard itself is read only now and then).
TEST_F(ScanTest, KeysTypedAheadAreTakenOneARecord) {
    // The number examined is the abort key's position among the keys, not the bytes. In "a", up
    // arrow, "b", "q" the arrow's three bytes are one key, so q is the fourth and records 2 to 5
    // are listed.
    const struct {
        std::string typed;
        std::string examined;
        std::vector<int> listed;
    } cases[] = {
        {"Q", " 1     ", {2}},
        {"xQ", " 2     ", {2, 3}},
        {"ab\x1b", " 3     ", {2, 3, 4}},
        {"a" + UpArrowBytes + "bq", " 4     ", {2, 3, 4, 5}},
        {"x\r\nyQ", " 4     ", {2, 3, 4, 5}},  // CR LF is one key
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.typed));
        UseHomes(HomesAllPriced(3000));
        PriceSearch();
        PipeKeyboard keyboard;
        keyboard.TypeAhead(c.typed);
        keyboard.AnswerWaitsWith({"k"});
        search::ShowSearchProgress();
        search::ScanIndex();
        EXPECT_TRUE(search::State.scanAborted);
        EXPECT_EQ(MatchListEntries(), c.listed);
        ASSERT_EQ(keyboard.atWaits.size(), 1u);
        EXPECT_EQ(CountField(keyboard.atWaits[0], search::ExaminedRow), c.examined);
        EXPECT_EQ(CountField(keyboard.atWaits[0], search::AllItemsRow), c.examined);
        EXPECT_TRUE(keyboard.AllKeysUsed());
        database::CloseListingFiles();
    }
}

TEST_F(ScanTest, OtherKeysTypedAheadAreUsedUpAndTheScanGoesOn) {
    for (const std::string& key : {std::string("x"), std::string(" "), UpArrowBytes}) {
        UseHomes(HomesAllPriced(50));
        PriceSearch();
        PipeKeyboard keyboard;
        keyboard.TypeAhead(key);
        search::ScanIndex();
        EXPECT_FALSE(search::State.scanAborted);
        EXPECT_EQ(search::State.matchCounts[search::AllItemsEntry], 50);
        EXPECT_TRUE(keyboard.AllKeysUsed());
        // A scan that ends by itself waits for no key: the "Search Complete" prompt is not part of
        // ScanIndex.
        EXPECT_TRUE(keyboard.atWaits.empty());
        database::CloseListingFiles();
    }
}

TEST_F(ScanTest, AnAbortPartWayKeepsWhatWasFoundAndTheScreenShowsItsCounts) {
    const std::vector<IndexRecord> homes = VariedHomes(3000);
    UseHomes(homes);
    SetPriceRange(100000, 500000);
    SetChoice(criteria::BedroomsSlot, &criteria::SearchCriteria::BedroomsChoice, 4);
    // A script reads as keys typed ahead at every poll: the first is used up, the second stops.
    std::vector<platform::ScreenSnapshot> atWaits;
    platform::console::OpenHeadlessConsole({Key::Char('x'), Key::Char('Q'), Key::Char('k')},
                                           [&] { atWaits.push_back(platform::TakeSnapshot()); });
    search::ShowSearchProgress();
    search::ScanIndex();
    // Replaces the scripted console, whose callback refers to the local atWaits, before an ASSERT
    // below can leave the function.
    platform::console::OpenHeadlessConsole({});
    ASSERT_TRUE(search::State.scanAborted);
    ASSERT_EQ(atWaits.size(), 1u);
    // The test doesn't fix the record at which the second key stops the scan. It takes the number
    // from the screen and counts over that many homes from the front of the file.
    const int examined = std::stoi(CountField(atWaits[0], search::ExaminedRow));
    ASSERT_GT(examined, 1);
    ASSERT_LT(examined, 3000);
    const std::vector<IndexRecord> seen(homes.begin(), homes.begin() + examined);
    const ExpectedResult expected = CountIndependently(seen, criteria::State.criteria);
    EXPECT_EQ(MatchListEntries(), expected.matchingAll);
    EXPECT_EQ(search::State.matchCounts[criteria::PriceLowSlot], expected.counts[1]);
    EXPECT_EQ(search::State.matchCounts[criteria::BedroomsSlot], expected.counts[4]);
    // std::stoi throws on a blank field, so these lines also need at least one examined home to
    // meet each item.
    EXPECT_EQ(std::stoi(CountField(atWaits[0], 4)), expected.counts[1]);
    EXPECT_EQ(std::stoi(CountField(atWaits[0], 6)), expected.counts[4]);
    EXPECT_EQ(std::stoi(CountField(atWaits[0], search::AllItemsRow)),
              static_cast<int>(expected.matchingAll.size()));
}

TEST_F(ScanTest, WhereTheScanEnds) {
    // `homes` of -1 marks the case whose file is shorter than one record; `tail` is a piece of a
    // record added after the last home.
    struct EndCase {
        const char* name;
        int homes;
        std::string tail;
        int examined;
    };
    const EndCase cases[] = {
        {"records 1 to 101", 100, "", 100},
        {"only record 1", 0, "", 0},
        {"a last record cut short", 9, std::string(20, '\x01'), 9},
        {"record 1 cut short", -1, "", 0},
    };
    for (const EndCase& end : cases) {
        SCOPED_TRACE(end.name);
        // Wipes the counts of the round before, so a round that examines nothing can't show an
        // earlier number.
        platform::ResetVideo();
        criteria::RedrawMainScreen();
        // Written by hand because WriteIndexDatabase starts with a whole record 1. A count of -1
        // must not reach VariedHomes either, where the cast to std::size_t would ask for an
        // enormous vector.
        if (end.homes < 0) {
            testsupport::WriteHomeFile(".", "HOMES.HMS", {});
            testsupport::WriteBytes("HOMES.DAT", std::string(10, '\0'));
            OpenAsCurrent("HOMES");
        } else {
            UseHomes(HomesAllPriced(end.homes), end.tail);
        }
        PriceSearch();
        PipeKeyboard keyboard;
        search::ShowSearchProgress();
        search::ScanIndex();
        EXPECT_EQ(search::State.matchCounts[search::AllItemsEntry], end.examined);
        const std::string shown = end.examined == 0 ? "0" : std::to_string(end.examined);
        const std::string row18 = platform::RowText(search::ExaminedRow);
        // substr counts from 0, so substr(50, 24) is columns 51 to 74 and substr(73) starts in
        // column 74. With nothing examined no count is written and the drawn 0 stays.
        if (end.examined == 0) {
            EXPECT_EQ(row18.substr(50, 24), "Total Homes On-line  - 0");
        } else {
            EXPECT_EQ(row18.substr(73, shown.size() + 2), " " + shown + " ");
        }
        database::CloseListingFiles();
    }
}

// The index file gone from the directory once the database is open: the scan reads its records
// one at a time from the open database instead, with the same result.
TEST_F(ScanTest, AnIndexNoLongerInTheDirectoryIsReadFromTheOpenDatabase) {
    const std::vector<IndexRecord> homes = VariedHomes(300);
    UseHomes(homes, std::string(7, '\x01'));
    // Takes away the name only; on a POSIX system the file UseHomes opened stays readable until it
    // is closed.
    std::filesystem::remove("HOMES.DAT");
    SetPriceRange(100000, 500000);
    SetChoice(criteria::GarageSlot, &criteria::SearchCriteria::GarageChoice, 3);
    PipeKeyboard keyboard;
    search::ShowSearchProgress();
    search::ScanIndex();
    const ExpectedResult expected = CountIndependently(homes, criteria::State.criteria);
    EXPECT_EQ(MatchListEntries(), expected.matchingAll);
    EXPECT_EQ(search::State.matchCounts[criteria::PriceLowSlot], expected.counts[1]);
    EXPECT_EQ(search::State.matchCounts[criteria::GarageSlot], expected.counts[8]);
    EXPECT_EQ(platform::RowText(search::ExaminedRow).substr(73, 5), " 300 ");
}

TEST_F(ScanTest, MoreThan8000MatchesAreAllCountedAndTheFirst8000Listed) {
    UseHomes(HomesAllPriced(9000));
    PriceSearch();
    PipeKeyboard keyboard;
    search::ShowSearchProgress();
    search::ScanIndex();
    EXPECT_EQ(search::State.matchCounts[search::AllItemsEntry], 9000);
    EXPECT_EQ(search::State.matchCounts[criteria::PriceLowSlot], 9000);
    EXPECT_EQ(search::MatchListLength(), 8000);
    for (int position = 1; position <= 8000; ++position) {
        // Position 1 holds record 2, and position 8000 record 8001. ASSERT stops at the first
        // wrong place instead of reporting thousands.
        ASSERT_EQ(search::State.matchList[position], position + 1) << position;
    }
    EXPECT_EQ(platform::RowText(search::AllItemsRow).substr(73, 6), " 9000 ");
}

// The match list is left as writing each record examined at the list's next free place would
// leave it: after the homes found, the last record examined when it met not every item, and
// the places after that as they were. The same whether the records went one a record (while
// keys typed ahead were taken) or a block at a time.
TEST_F(ScanTest, ThePlaceAfterTheHomesFoundHoldsTheLastRecordWhenItDidNotMeetThem) {
    // 3000 homes are records 2 to 3001, so 3001 is the last record's number. -7 is the filler set
    // below, which no record number can equal; finding it shows a place the scan left alone.
    const struct {
        const char* name;
        bool lastMeets;
        std::string typed;
        int afterList;
    } cases[] = {
        {"the last home fails the price", false, "", 3001},
        {"the last home meets every item", true, "", -7},
        {"keys taken first, the last home fails", false, "xyz", 3001},
        {"keys taken first, the last home meets", true, "xyz", -7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<IndexRecord> homes = VariedHomes(3000);
        // The price alone decides the last home: 200000 lies in the range, 50000 below it. The
        // next two lines meet the other items, with 2.5 baths against at least 2 and lot size 3
        // against exactly 3.
        homes.back().price = c.lastMeets ? 200000 : 50000;
        homes.back().baths = 2.5f;
        homes.back().lotSize = 3;
        UseHomes(homes);
        criteria::ResetCriteria();
        SetPriceRange(100000, 500000);
        SetChoice(criteria::BathsSlot, &criteria::SearchCriteria::BathsChoice, 3);
        SetChoice(criteria::LotSizeSlot, &criteria::SearchCriteria::LotSizeChoice, 4);
        // Refilled each round, so a place written in the round before can't pass for one written
        // now.
        search::State.matchList.fill(-7);
        PipeKeyboard keyboard;
        keyboard.TypeAhead(c.typed);
        search::ScanIndex();
        const ExpectedResult expected = CountIndependently(homes, criteria::State.criteria);
        const int found = static_cast<int>(expected.matchingAll.size());
        EXPECT_EQ(MatchListEntries(), expected.matchingAll);
        EXPECT_EQ(search::State.matchCounts[criteria::PriceLowSlot], expected.counts[1]);
        EXPECT_EQ(search::State.matchCounts[criteria::BathsSlot], expected.counts[5]);
        EXPECT_EQ(search::State.matchCounts[criteria::LotSizeSlot], expected.counts[9]);
        EXPECT_EQ(search::State.matchList[static_cast<std::size_t>(found) + 1], c.afterList);
        EXPECT_EQ(search::State.matchList[static_cast<std::size_t>(found) + 2], -7);
        EXPECT_TRUE(keyboard.AllKeysUsed());
        database::CloseListingFiles();
    }
}

TEST_F(ScanTest, AnIndexBeyondRecord32767StopsAtRecord32767) {
    // Records 2 to 33000: only those up to 32767 have a record number.
    std::vector<IndexRecord> homes(32999);
    for (std::size_t i = 0; i < homes.size(); ++i) homes[i].price = 100000;
    UseHomes(homes);
    PriceSearch();
    PipeKeyboard keyboard;
    search::ShowSearchProgress();
    search::ScanIndex();
    // Records 2 to 32767 make 32766 homes; the remaining 233 of the 32999 are never examined.
    EXPECT_EQ(search::State.matchCounts[criteria::PriceLowSlot], 32766);
    EXPECT_EQ(search::State.matchCounts[search::AllItemsEntry], 32766);
    EXPECT_EQ(search::MatchListLength(), 8000);
    EXPECT_EQ(search::State.matchList[8000], 8001);
    EXPECT_EQ(platform::RowText(search::ExaminedRow).substr(73, 7), " 32766 ");
    // A count of five digits leaves the box's right edge in place.
    EXPECT_EQ(platform::RowText(4).substr(73, 7), " 32766\xB3");
}

TEST_F(ScanTest, AHangUpDuringTheScanEndsTheProgramWithTheFilesClosed) {
    UseHomes(HomesAllPriced(20));
    PriceSearch();
    platform::console::OpenHeadlessConsole({});  // the line is gone at the first poll
    EXPECT_THROW(search::RunSearch(), platform::ProgramEnd);
    // Counted before TearDown closes the files itself, so the zero comes from the program's own
    // ending.
    EXPECT_EQ(platform::files::OpenFileCount(), 0);
}

// The progress screen as writing each changed count after each record leaves it: the counts of
// the items in table order, the homes matching all, then the homes examined.
platform::ScreenSnapshot WrittenRecordByRecord(const std::vector<IndexRecord>& homes) {
    const criteria::SearchCriteria& c = criteria::State.criteria;
    std::array<int, search::MatchCountSlots + 1> counts{};
    // Colour and cursor are set first, as the caller compares attributes and cursor as well as
    // text.
    screen::UseRole(screen::Role::Title);
    screen::HideCursorAt(22, 1);
    struct Item {
        int slot;
        int row;
    };
    // Pairs each slot with its screen row, in the same order as `meets` below; the index k ties
    // the two together. Price and square feet take two slots each and are counted in the lower
    // one. Slots 10 to 12 are not here, so a caller must leave those items inactive.
    const Item items[] = {{1, 4}, {3, 5}, {4, 6}, {5, 7}, {6, 8}, {8, 9}, {9, 10}};
    for (std::size_t i = 0; i < homes.size(); ++i) {
        const IndexRecord& h = homes[i];
        const bool meets[] = {c.PriceMin <= h.price && h.price <= c.PriceMax,
                              h.area == c.AreaChoice - 1,
                              h.bedrooms >= c.BedroomsChoice - 1,
                              h.baths >= static_cast<float>(c.BathsChoice - 1),
                              c.SquareFeetMin <= h.squareFeet && h.squareFeet <= c.SquareFeetMax,
                              h.garageSize >= c.GarageChoice - 1,
                              h.lotSize == c.LotSizeChoice - 1};
        bool all = true;
        for (std::size_t k = 0; k < std::size(items); ++k) {
            if (!c.ActiveFlags[items[k].slot]) continue;
            if (meets[k]) {
                // The count goes up before it is written, so the lowest number shown is 1 and an
                // item no home meets keeps its blank field.
                search::WriteCount(items[k].row, ++counts[items[k].slot]);
            } else {
                all = false;
            }
        }
        if (all) search::WriteCount(search::AllItemsRow, ++counts[search::AllItemsEntry]);
        search::WriteCount(search::ExaminedRow, static_cast<int>(i) + 1);
    }
    return platform::TakeSnapshot();
}

TEST_F(ScanTest, TheScreenAfterTheScanIsWhatWritingEveryRecordsCountsLeaves) {
    const std::vector<IndexRecord> homes = VariedHomes(12000);
    UseHomes(homes);
    SetPriceRange(50000, 900000);
    SetChoice(criteria::BathsSlot, &criteria::SearchCriteria::BathsChoice, 3);
    SetChoice(criteria::GarageSlot, &criteria::SearchCriteria::GarageChoice, 2);
    SetChoice(criteria::LotSizeSlot, &criteria::SearchCriteria::LotSizeChoice, 4);
    search::ShowSearchProgress();
    // Taken first, on its own screen. The lines after it draw that screen anew, so the scan can't
    // pass by finding the expected counts already there.
    const platform::ScreenSnapshot expected = WrittenRecordByRecord(homes);

    platform::ResetVideo();
    criteria::RedrawMainScreen();
    search::ShowSearchProgress();
    {
        PipeKeyboard keyboard;
        search::ScanIndex();
    }
    const platform::ScreenSnapshot scanned = platform::TakeSnapshot();
    for (int row = 1; row <= platform::ScreenRows; ++row) {
        EXPECT_EQ(testsupport::Row(scanned, row), testsupport::Row(expected, row)) << row;
        for (int column = 1; column <= platform::ScreenColumns; ++column) {
            ASSERT_EQ(testsupport::Attribute(scanned, row, column),
                      testsupport::Attribute(expected, row, column))
                << row << "," << column;
        }
    }
    EXPECT_EQ(scanned.cursor, expected.cursor);
    EXPECT_EQ(platform::CurrentAttribute(), platform::MakeAttribute(4, 0));
}

// A flush per record would send hundreds of kilobytes for a scan of this size.
TEST_F(ScanTest, AFullScanSendsTheTerminalLittle) {
    // These homes fill records 2 to 32767, the most a scan can examine.
    std::vector<IndexRecord> homes = VariedHomes(32766);
    UseHomes(homes);
    SetPriceRange(50000, 900000);
    SetChoice(criteria::BedroomsSlot, &criteria::SearchCriteria::BedroomsChoice, 3);
    SetChoice(criteria::BathsSlot, &criteria::SearchCriteria::BathsChoice, 3);
    SetChoice(criteria::GarageSlot, &criteria::SearchCriteria::GarageChoice, 2);
    PipeKeyboard keyboard;
    const int sink = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(sink, 0);
    platform::terminal::Attach(sink, platform::terminal::Encoding::Utf8, platform::ScreenRows);
    search::ShowSearchProgress();
    // Sends out the drawing of the progress screen first, so its bytes don't fall into the scan's
    // share.
    platform::terminal::Flush();
    const std::uint64_t before = platform::terminal::BytesSent();
    search::ScanIndex();
    const std::uint64_t sent = platform::terminal::BytesSent() - before;
    // Comes before the close, so that nothing is sent to a descriptor that is gone.
    platform::terminal::Detach();
    ::close(sink);
    // Without this lower bound the limit below would also hold if no output reached the terminal.
    EXPECT_GT(sent, 0u);
    // 65536 bytes over 32766 records is about two bytes a record, too little for a flush after
    // each.
    EXPECT_LE(sent, 64u * 1024u);
    // Shows that the scan covered all the homes; little output from one that stopped early would
    // prove nothing.
    EXPECT_EQ(search::State.matchCounts[search::AllItemsEntry],
              CountIndependently(homes, criteria::State.criteria).counts[search::AllItemsEntry]);
}

}  // namespace
}  // namespace searchtest
