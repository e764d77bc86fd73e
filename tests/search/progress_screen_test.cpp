// The progress screen of a search on the headless backend: what is drawn before the scan, the
// "Search Complete" prompt, the abort notice, the no-item notice, and the main screen given back.
#include "search/progress_screen.h"

#include <gtest/gtest.h>

#include "criteria/main_menu.h"
#include "frame/settings.h"
#include "scan_fixture.h"
#include "search/search.h"
#include "support/main_screen_texts.h"
#include "support/screen_colours.h"

namespace searchtest {
namespace {

using platform::keyboard::Key;

using testsupport::Attribute;
using testsupport::RunHasAttribute;
using testsupport::Text;

using testsupport::colours::Normal, testsupport::colours::Accent, testsupport::colours::Prompt,
    testsupport::colours::Title, testsupport::colours::Status, testsupport::colours::Select,
    testsupport::colours::BlinkingYellow;

// Drives the search and checks the screen after the progress box is drawn, at each key wait, and
// once the main screen is back. The fixture opens a database of 100 generated homes, and a test
// then sets search items directly in the criteria. PipeKeyboard feeds the keys and keeps a
// snapshot per wait, so a prompt can be examined after the search has moved on. Expected counts
// come from CountIndependently over the same homes. The last test goes through the main menu
// instead and has no fixture.
const std::string Blank80(80, ' ');

// Puts the side line on both ends: 29 characters inside give the 31 that fill columns 50 to 80. In
// the item rows the dash falls in column 72, which leaves columns 73 to 79 blank for a count.
std::string Framed(const std::string& inside) { return "\xB3" + inside + "\xB3"; }

// The box as it must stand at column 50, rows 1 to 15.
const std::vector<std::string> ExpectedBox = {
    "\xDA\xC4\xC4\xC4\xC4\xC4\xC2" + std::string(17, '\xC4') + "\xC2\xC4\xC4\xC4\xC4\xC4\xBF",
    "\xB3     \xB3 Search Progress \xB3     \xB3",
    "\xB3     \xC0" + std::string(17, '\xC4') + "\xD9     \xB3",
    Framed("Price Range Matches  -       "),
    Framed("Area Of City Matches -       "),
    Framed("# Of Bedroom Matches -       "),
    Framed("# Of Baths Matches   -       "),
    Framed("Square Feet Matches  -       "),
    Framed("Garage Size Matches  -       "),
    Framed("Lot Size Matches     -       "),
    Framed("Lot Desc A Matches   -       "),
    Framed("Lot Desc B Matches   -       "),
    Framed("Heat Type Matches    -       "),
    Framed("Financing Matches    -       "),
    "\xC0" + std::string(29, '\xC4') + "\xD9",
};

// Adds an open database to the search fixture. Tests that need expected counts call
// VariedHomes(100) again, which works because its seed is fixed and the same homes come out each
// time.
class ProgressScreenTest : public SearchTest {
  protected:
    void SetUp() override {
        SearchTest::SetUp();
        UseHomes(VariedHomes(100));
    }
    // The main screen as the search must give it back: rows 1 to 15 with the menu box and the
    // current item highlighted, the rows below blank.
    void ExpectMainScreenBack(const platform::ScreenSnapshot& screen) {
        for (int row = 1; row <= 15; ++row) {
            EXPECT_EQ(Text(screen, row, 50, 31),
                      testsupport::MainMenuBox[static_cast<std::size_t>(row - 1)])
                << row;
        }
        EXPECT_TRUE(RunHasAttribute(screen, 4, 51, 29, Select));
        for (int row = 16; row <= 21; ++row)
            EXPECT_EQ(testsupport::Row(screen, row), Blank80) << row;
        EXPECT_FALSE(screen.cursor.visible);
        EXPECT_EQ(screen.cursor.row, 22);
        EXPECT_EQ(screen.cursor.column, 1);
    }
};

// Takes the main screen just before, so the left part can be shown to be untouched without
// spelling it out. Columns 48 and 49 are in neither comparison; the menu's "->" marker stands
// there.
TEST_F(ProgressScreenTest, TheProgressScreenIsDrawnOverTheMenuBox) {
    const platform::ScreenSnapshot panel = platform::TakeSnapshot();
    search::ShowSearchProgress();
    const platform::ScreenSnapshot screen = platform::TakeSnapshot();
    for (int row = 1; row <= 15; ++row) {
        EXPECT_EQ(Text(screen, row, 50, 31), ExpectedBox[static_cast<std::size_t>(row - 1)]) << row;
        EXPECT_TRUE(RunHasAttribute(screen, row, 50, 31, Normal)) << row;
        EXPECT_EQ(Text(screen, row, 1, 47), Text(panel, row, 1, 47)) << row;
    }
    EXPECT_EQ(Text(screen, 16, 1, 46), "This must equal 1 or more to <V>iew homes --->");
    EXPECT_TRUE(RunHasAttribute(screen, 16, 1, 46, Select));
    // The 0 is drawn in column 74. A written count starts with a blank in that same column and so
    // replaces it.
    EXPECT_EQ(Text(screen, 16, 51, 24), "Homes Matching All   - 0");
    EXPECT_TRUE(RunHasAttribute(screen, 16, 51, 24, Accent));
    EXPECT_EQ(Text(screen, 18, 16, 18), "Search In Progress");
    EXPECT_TRUE(RunHasAttribute(screen, 18, 16, 18, Status));
    EXPECT_EQ(Text(screen, 18, 51, 24), "Total Homes On-line  - 0");
    EXPECT_TRUE(RunHasAttribute(screen, 18, 51, 24, Accent));
    EXPECT_EQ(Text(screen, 21, 7, 66),
              "Abort search and view homes found so far by pressing <Q>uit or ESC");
    // The text starts in column 7, so the Q of <Q>uit is column 61 and ESC is columns 70 to 72.
    // The four checks together cover columns 7 to 72 without a gap.
    EXPECT_TRUE(RunHasAttribute(screen, 21, 7, 54, Normal));
    EXPECT_EQ(Attribute(screen, 21, 61), Title);
    EXPECT_TRUE(RunHasAttribute(screen, 21, 62, 8, Normal));
    EXPECT_TRUE(RunHasAttribute(screen, 21, 70, 3, Title));
    EXPECT_EQ(platform::CurrentAttribute(), Normal);
}

TEST_F(ProgressScreenTest, ACompleteSearchShowsItsCountsAndSearchComplete) {
    // Choices are one above the value they stand for: 4 means 3 bedrooms or more, and the 3 below
    // means a garage size of 2 or more.
    SetChoice(criteria::BedroomsSlot, &criteria::SearchCriteria::BedroomsChoice, 4);
    SetChoice(criteria::GarageSlot, &criteria::SearchCriteria::GarageChoice, 3);
    const ExpectedResult expected = CountIndependently(VariedHomes(100), criteria::State.criteria);
    PipeKeyboard keyboard;
    // The scan itself polls an empty pipe. "k" is sent when the prompt starts to wait, so it can't
    // be taken for a key pressed during the scan.
    keyboard.AnswerWaitsWith({"k"});
    search::RunSearch();
    ASSERT_EQ(keyboard.atWaits.size(), 1u);
    const platform::ScreenSnapshot& prompt = keyboard.atWaits[0];
    // The two blanks on each side make 19 columns, 15 to 33, which covers all of "Search In
    // Progress" in columns 16 to 33.
    EXPECT_EQ(Text(prompt, 18, 15, 19), "  Search Complete  ");
    EXPECT_TRUE(RunHasAttribute(prompt, 18, 15, 19, Title));
    EXPECT_EQ(Text(prompt, 20, 12, 25), "Press Any Key To Continue");
    EXPECT_TRUE(RunHasAttribute(prompt, 20, 12, 25, Prompt));
    EXPECT_EQ(testsupport::Row(prompt, 21), Blank80);
    EXPECT_FALSE(prompt.cursor.visible);
    EXPECT_EQ(prompt.cursor.row, 22);
    EXPECT_EQ(prompt.cursor.column, 1);
    // The counts in the number form from column 74, in TitleText; other items keep the blank field.
    const auto count = [&](int row, int value) {
        // For 100 the text is " 100 ", columns 74 to 78. This form fits counts of 1 or more: a
        // total of 0 stays as drawn, without the leading blank.
        const std::string text = " " + std::to_string(value) + " ";
        EXPECT_EQ(Text(prompt, row, 74, static_cast<int>(text.size())), text) << row;
        EXPECT_TRUE(RunHasAttribute(prompt, row, 74, static_cast<int>(text.size()), Title));
    };
    count(6, expected.counts[criteria::BedroomsSlot]);
    count(9, expected.counts[criteria::GarageSlot]);
    count(16, expected.counts[search::AllItemsEntry]);
    count(18, 100);
    // Rows of the items left inactive: seven blanks in columns 73 to 79, then the side line in
    // column 80.
    for (int row : {4, 5, 7, 8, 10, 11, 12, 13, 14}) {
        EXPECT_EQ(Text(prompt, row, 73, 8), "       \xB3") << row;
    }
    EXPECT_EQ(Text(prompt, 16, 1, 46), "This must equal 1 or more to <V>iew homes --->");
    ExpectMainScreenBack(platform::TakeSnapshot());
    EXPECT_TRUE(keyboard.AllKeysUsed());
}

TEST_F(ProgressScreenTest, NoHomeMeetingAllItemsKeepsTheDrawnZero) {
    SetChoice(criteria::AreaSlot, &criteria::SearchCriteria::AreaChoice, 2);
    SetChoice(criteria::BedroomsSlot, &criteria::SearchCriteria::BedroomsChoice, 7);
    SetPriceRange(5000, 5000);
    // Checks the premise first. If a change to VariedHomes let one home through, the test would
    // stop here rather than fail on the screen text.
    ASSERT_TRUE(CountIndependently(VariedHomes(100), criteria::State.criteria).matchingAll.empty());
    PipeKeyboard keyboard;
    keyboard.AnswerWaitsWith({"k"});
    search::RunSearch();
    ASSERT_EQ(keyboard.atWaits.size(), 1u);
    // No count was written, so the 0 still stands in column 74, where " 0 " would have put a
    // blank.
    EXPECT_EQ(Text(keyboard.atWaits[0], 16, 51, 24), "Homes Matching All   - 0");
    EXPECT_EQ(search::MatchListLength(), 0);
}

TEST_F(ProgressScreenTest, TheAbortNoticeReplacesTheInstructionThenTheMainScreenIsBack) {
    // Generated prices run from 5000 to 1,000,000, so this range takes in every home and the first
    // record examined is sure to be listed.
    SetPriceRange(5000, 9950000);
    PipeKeyboard keyboard;
    keyboard.TypeAhead("q");
    keyboard.AnswerWaitsWith({"k"});
    search::RunSearch();
    ASSERT_EQ(keyboard.atWaits.size(), 1u);
    const platform::ScreenSnapshot& notice = keyboard.atWaits[0];
    // All 80 columns are compared: 11 blanks, 57 characters of notice, 12 blanks. The old
    // instruction ran from column 7 to 72, wider than the notice's 12 to 68, so its ends must be
    // blanked.
    EXPECT_EQ(Text(notice, 21, 1, 80),
              std::string(11, ' ') + "The Search has been aborted, press any key for main menu." +
                  std::string(12, ' '));
    EXPECT_TRUE(RunHasAttribute(notice, 21, 12, 57, Select));
    EXPECT_EQ(Text(notice, 18, 16, 18), std::string(18, ' '));
    EXPECT_EQ(Text(notice, 20, 12, 25), std::string(25, ' '));
    ExpectMainScreenBack(platform::TakeSnapshot());
    EXPECT_EQ(platform::CurrentAttribute(), Normal);
    EXPECT_TRUE(search::State.scanAborted);
    // Record 1 holds no home, so the first home is record 2.
    EXPECT_EQ(MatchListEntries(), std::vector<int>{2});
}

TEST_F(ProgressScreenTest, NoActiveItemShowsTheNoticeAndKeepsTheLastResult) {
    // Plants an earlier result for the search to leave alone. The total of 3 is also what makes
    // MatchListEntries read three places back at the end.
    search::State.matchCounts[search::AllItemsEntry] = 3;
    search::State.matchCounts[criteria::PriceLowSlot] = 7;
    search::State.matchList[1] = 5;
    search::State.matchList[2] = 9;
    search::State.matchList[3] = 11;
    const platform::ScreenSnapshot before = platform::TakeSnapshot();
    PipeKeyboard keyboard;
    keyboard.AnswerWaitsWith({"k"});
    search::RunSearch();
    ASSERT_EQ(keyboard.atWaits.size(), 1u);
    const platform::ScreenSnapshot& notice = keyboard.atWaits[0];
    EXPECT_EQ(Text(notice, 19, 9, 64),
              "You must set at least one search item before searching database.");
    EXPECT_TRUE(RunHasAttribute(notice, 19, 9, 64, Select));
    EXPECT_EQ(Text(notice, 21, 9, 45), "                    Press Any Key To Continue");
    EXPECT_TRUE(RunHasAttribute(notice, 21, 9, 45, BlinkingYellow));
    EXPECT_FALSE(notice.cursor.visible);
    EXPECT_EQ(Text(notice, 4, 50, 31), testsupport::MainMenuBox[3]);  // no progress box
    const platform::ScreenSnapshot after = platform::TakeSnapshot();
    for (int row = 1; row <= 25; ++row) {
        EXPECT_EQ(testsupport::Row(after, row), testsupport::Row(before, row)) << row;
    }
    EXPECT_EQ(platform::CurrentAttribute(), Normal);
    EXPECT_EQ(after.cursor.row, 22);
    EXPECT_EQ(search::State.matchCounts[search::AllItemsEntry], 3);
    EXPECT_EQ(search::State.matchCounts[criteria::PriceLowSlot], 7);
    EXPECT_EQ(MatchListEntries(), (std::vector<int>{5, 9, 11}));
}

// The whole road from the main menu: "3 Bedroom" set with its editor, ENTER on the first item.
TEST(SearchFromMainMenuTest, TheMenuRunsTheSearchAndGetsItsMarkerBack) {
    testsupport::ScratchDirectory directory;
    testsupport::WriteDatabase(directory.Path(), "HOMES", testsupport::MakeHomes(40));
    std::vector<IndexRecord> homes;
    for (int number = 1; number <= 40; ++number)
        homes.push_back(testsupport::MakeHome(number).index);
    criteria::ResetCriteria();
    // Choice 4 is 3 bedrooms or more, the item the keys below pick in the editor. It is set here
    // for CountIndependently.
    SetChoice(criteria::BedroomsSlot, &criteria::SearchCriteria::BedroomsChoice, 4);
    const ExpectedResult expected = CountIndependently(homes, criteria::State.criteria);
    const Key Enter = Key::Enter, Esc = Key::Esc;
    frame::Settings settings;
    settings.display = frame::DisplayChoice::Color;
    // After ENTER on the search, " " is typed ahead (the scan uses it up), "k" ends the prompt.
    const testsupport::HeadlessRun run = testsupport::RunHeadless(
        settings, {Key::Char('x'), Enter, Key::Char('3'), Key::Char('R'), Key::Char('R'),
                   Key::Char('R'), Enter, Enter, Key::Char(' '), Key::Char('k'), Esc, Esc});
    EXPECT_EQ(run.status, 0);
    const platform::ScreenSnapshot* prompt = nullptr;
    std::size_t at = 0;
    // Finds the prompt by its text, so the test needn't know how many key waits come before it.
    // There is no break, so a later match would win, and `at` moves with it.
    for (std::size_t i = 0; i < run.atKeyWaits.size(); ++i) {
        if (Text(run.atKeyWaits[i], 18, 15, 19) == "  Search Complete  ") {
            prompt = &run.atKeyWaits[i];
            at = i;
        }
    }
    ASSERT_NE(prompt, nullptr);
    const std::string bedrooms =
        " " + std::to_string(expected.counts[criteria::BedroomsSlot]) + " ";
    EXPECT_EQ(Text(*prompt, 6, 74, static_cast<int>(bedrooms.size())), bedrooms);
    EXPECT_EQ(Text(*prompt, 18, 74, 4), " 40 ");
    // "k" ends the prompt, and the wait after it must be the main menu's.
    ASSERT_LT(at + 1, run.atKeyWaits.size());
    const platform::ScreenSnapshot& menu = run.atKeyWaits[at + 1];
    EXPECT_EQ(Text(menu, 4, 48, 2), "->");
    EXPECT_EQ(Text(menu, 4, 50, 31), testsupport::MainMenuBox[3]);
    EXPECT_EQ(testsupport::Row(menu, 16), Blank80);
}

}  // namespace
}  // namespace searchtest
