// The short list: the line layout, the screen breaks at 1, 19 and 20 homes, relisting, the
// prompt and its messages, and the way back to the view menu.
#include "viewer/short_list.h"

#include <gtest/gtest.h>

#include "viewer/view_menu.h"
#include "viewer/viewer_harness.h"

namespace {

using namespace viewertest;

const std::string AllShown =
    "All homes have been displayed for this Search.       Press Any Key To Continue";
// Ten blanks on each side of 58 characters make 78 columns. The test compares all 78 without
// trimming, so the blanks at the end matter: they cover what the prompt had there.
const std::string InvalidKey =
    "          Sorry you must press N, R, or Q. Press Any Key to Continue          ";
// These 38 characters stand in columns 30 to 67, whatever the width of the total before them.
const std::string PromptTail = "<N>ext Screen, <R>elist From #1 <Q>uit";

// All the homes are identical, so only the number in the first four columns tells one line from
// another.
std::vector<std::string> LetteredHomes(int count) {
    return std::vector<std::string>(static_cast<std::size_t>(count), LetteredHomeBytes());
}

std::string HomeNumberAt(const platform::ScreenSnapshot& screen, int row) {
    return Text(screen, row, 1, 4);
}

// Right-aligns in four columns, so 19 becomes two blanks and "19". The number may have at most
// four digits, which is enough for a list that ends at 8000.
std::string FourWide(int number) {
    std::string text = std::to_string(number);
    return std::string(4 - text.size(), ' ') + text;
}

// Each field is filled with a letter of its own, so a wrong width or order shows at once which
// field moved. The widths are 4, 7, 6, 20, 20, 7, 2 and 5 with one blank between neighbours, 78
// columns in all.
TEST(ShortListLine, LaysOutTheFieldsColumnForColumn) {
    ResetViewerState();
    EXPECT_EQ(viewer::ShortListLine(1, LetteredHome()),
              "   1 DDDDDDD EEEEEE GGGGGGGGGGGGGGGGGGGG HHHHHHHHHHHHHHHHHHHH MMMMMMM NN RRRRR");
}

// The five characters compared are the number and the blank after it. From 1000 on the number
// fills its four columns with no blank in front, and the one behind must still keep it apart from
// the price.
TEST(ShortListLine, HomeNumberForms) {
    ResetViewerState();
    const struct {
        int number;
        std::string text;
    } cases[] = {{1, "   1"},   {19, "  19"},   {20, "  20"},
                 {999, " 999"}, {1000, "1000"}, {8000, "8000"}};
    for (const auto& c : cases) {
        EXPECT_EQ(viewer::ShortListLine(c.number, LetteredHome()).substr(0, 5), c.text + " ")
            << c.number;
    }
}

struct BreakCase {
    const char* name;
    int homes;
    std::vector<Key> keys;  // before the screen looked at
    int firstNumber;        // the home on row 3
    int lastRow;            // the last row holding a line; rows below to 21 are blank
    bool allShownMessage;   // row 23 holds the all-displayed message
};

class ShortListBreaks : public ::testing::TestWithParam<BreakCase> {
  protected:
    void SetUp() override { ResetViewerState(); }
};

TEST_P(ShortListBreaks, ListTheHomesOfTheScreen) {
    const BreakCase& c = GetParam();
    MatchedDatabase database(LetteredHomes(c.homes), AllRecords(c.homes));
    std::vector<Key> keys = c.keys;
    // Without this key the message would swallow the q, the list would stay open and the script
    // would run out.
    if (c.allShownMessage) keys.push_back(Key::Char('x'));  // the key that the message waits for
    keys.push_back(Key::Char('q'));
    const ScreenRun run = RunScreen(viewer::ShowShortList, keys);
    ASSERT_FALSE(run.ranOut);
    // Snapshot i is the screen after i keys, so this is the one that the case's own keys led to,
    // before the x and q added above.
    const platform::ScreenSnapshot& screen = run.atKeyWaits.at(c.keys.size());
    EXPECT_EQ(Trimmed(screen, 1),
              "   #   Price Street Street Name          City                 Style   Bed SQFT");
    EXPECT_TRUE(RunHasAttribute(screen, 1, 1, 78, Subdued));
    EXPECT_TRUE(RowBlank(screen, 2));
    for (int row = 3; row <= c.lastRow; ++row) {
        // Row 3 holds the first number of the screen: a full first screen runs from 1 on row 3 to
        // 19 on row 21.
        EXPECT_EQ(HomeNumberAt(screen, row), FourWide(c.firstNumber + row - 3)) << row;
        // Price, street number, street name, city, style, bedrooms, square feet.
        EXPECT_EQ(Text(screen, row, 5, 74),
                  " DDDDDDD EEEEEE GGGGGGGGGGGGGGGGGGGG HHHHHHHHHHHHHHHHHHHH MMMMMMM NN RRRRR");
        EXPECT_TRUE(RunHasAttribute(screen, row, 1, 78, Normal)) << row;
    }
    // Row 22 is included because it stays empty between the list and the prompt even when the list
    // is full.
    for (int row = c.lastRow + 1; row <= 22; ++row) EXPECT_TRUE(RowBlank(screen, row)) << row;
    if (c.allShownMessage) {
        EXPECT_EQ(Text(screen, 23, 1, 78), AllShown);
        EXPECT_TRUE(RunHasAttribute(screen, 23, 1, 78, Select));
    } else {
        // "Total Homes = ", the total as a number on its own, then the commands from column 30.
        const std::string total = " " + std::to_string(c.homes) + " ";
        // The label takes 14 columns and the total comes with a blank on each side. For 20 homes
        // that is 14 + 4 = 18 columns, and 11 blanks fill up to column 29 so that the commands
        // start in column 30.
        EXPECT_EQ(Trimmed(screen, 23),
                  "Total Homes = " + total + std::string(29 - 14 - total.size(), ' ') + PromptTail);
    }
}

// A screen holds 19 homes on rows 3 to 21. The twentieth therefore stands alone on row 3 of the
// second screen, and 40 homes split into 19, 19 and 2, so the third screen starts at 39 and ends
// on row 4. N on the last screen leaves the list standing and changes row 23 only.
INSTANTIATE_TEST_SUITE_P(
    Table, ShortListBreaks,
    ::testing::Values(
        BreakCase{"OneHome", 1, {}, 1, 3, false},
        BreakCase{"OneHomeNextSaysAllShown", 1, {Key::Char('N')}, 1, 3, true},
        BreakCase{"OneHomeMessageGoneAfterAKey", 1, {Key::Char('N'), Key::Char('x')}, 1, 3, false},
        BreakCase{"NineteenFillTheScreen", 19, {}, 1, 21, false},
        BreakCase{"NineteenNextSaysAllShown", 19, {Key::Char('n')}, 1, 21, true},
        BreakCase{"TwentyFirstScreen", 20, {}, 1, 21, false},
        BreakCase{"TwentySecondScreenBlanksBelow", 20, {Key::Char('N')}, 20, 3, false},
        BreakCase{"TwentyDownArrow", 20, {Down}, 20, 3, false},
        BreakCase{"TwentySecondScreenNextSaysAllShown",
                  20,
                  {Key::Char('N'), Key::Char('N')},
                  20,
                  3,
                  true},
        BreakCase{"RelistFromTheSecondScreen", 20, {Key::Char('N'), Key::Char('R')}, 1, 21, false},
        BreakCase{"RelistOnTheFirstScreen", 20, {Key::Char('r')}, 1, 21, false},
        BreakCase{"FortyHomesThirdScreen", 40, {Key::Char('N'), Key::Char('N')}, 39, 4, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShortList, PromptColoursAndTotal) {
    ResetViewerState();
    MatchedDatabase database(LetteredHomes(3), AllRecords(3));
    const ScreenRun run = RunScreen(viewer::ShowShortList, {Key::Char('q')});
    const platform::ScreenSnapshot& screen = run.atKeyWaits.at(0);
    // The two blanks before the 3 are the one that ends the label and the one that belongs to the
    // number.
    EXPECT_EQ(Text(screen, 23, 1, 17), "Total Homes =  3 ");
    EXPECT_TRUE(RunHasAttribute(screen, 23, 1, 17, Normal));
    // The pieces cover columns 30 to 67 without a gap: the letters N, R and Q at 31, 46 and 63
    // stand out, and their brackets take the colour of the surrounding text.
    const struct {
        int column;
        int width;
        std::uint8_t attribute;
    } pieces[] = {{30, 1, Subdued},  {31, 1, Title}, {32, 14, Subdued}, {46, 1, Title},
                  {47, 16, Subdued}, {63, 1, Title}, {64, 4, Subdued}};
    for (const auto& piece : pieces) {
        EXPECT_TRUE(RunHasAttribute(screen, 23, piece.column, piece.width, piece.attribute))
            << piece.column;
    }
    EXPECT_FALSE(screen.cursor.visible);
}

// T is refused here, though it changes the wording in the long view, and the command set has to
// stay as it was. The up arrow is refused as well, since this list has no way back a screen. The
// down arrow is left out because it works like N.
TEST(ShortList, KeysOtherThanNRQAreAnsweredWithTheInvalidKeyMessage) {
    for (const Key key :
         {Key::Char('T'), Key::Char('t'), Up, Left, Right, Key::Char('x'), Key::Char(' '), Enter}) {
        ResetViewerState();
        MatchedDatabase database(LetteredHomes(2), AllRecords(2));
        const ScreenRun run =
            RunScreen(viewer::ShowShortList, {key, Key::Char('z'), Key::Char('q')});
        ASSERT_FALSE(run.ranOut);
        EXPECT_EQ(Text(run.atKeyWaits.at(1), 23, 1, 78), InvalidKey);
        EXPECT_TRUE(RunHasAttribute(run.atKeyWaits.at(1), 23, 1, 78, Select));
        EXPECT_EQ(Text(run.atKeyWaits.at(2), 23, 30, 38), PromptTail);
        EXPECT_EQ(screen::State.activeCommandSet, screen::CommandSet::ArrowSet);
    }
}

TEST(ShortList, QuitKeysReturnToTheViewBox) {
    for (Key key : {Key::Char('Q'), Key::Char('q'), Esc}) {
        ResetViewerState();
        MatchedDatabase database(LetteredHomes(2), AllRecords(2));
        const ScreenRun run = RunScreen(viewer::ShowShortList, {key});
        ASSERT_FALSE(run.ranOut);
        for (int row = 1; row <= 9; ++row) {
            EXPECT_EQ(Row(run.final, row), ViewBoxRows[static_cast<std::size_t>(row - 1)]) << row;
        }
        for (int row = 10; row <= 25; ++row) EXPECT_TRUE(RowBlank(run.final, row)) << row;
        EXPECT_FALSE(screen::ClockInstalled());
    }
}

TEST(ShortList, HomeBeyondTheEndOfTheFileIsListedBlank) {
    ResetViewerState();
    // The second of the three entries points past the two homes in the file. Its line keeps the
    // number 2 with nothing after it, and the entry behind it is still listed as 3.
    MatchedDatabase database(LetteredHomes(2), {2, 40, 3});
    const ScreenRun run = RunScreen(viewer::ShowShortList, {Key::Char('q')});
    const platform::ScreenSnapshot& screen = run.atKeyWaits.at(0);
    EXPECT_EQ(Trimmed(screen, 3).substr(0, 12), "   1 DDDDDDD");
    EXPECT_EQ(Trimmed(screen, 4), "   2");
    EXPECT_EQ(Trimmed(screen, 5).substr(0, 12), "   3 DDDDDDD");
}

// A search that found 9000 homes: all are counted, the list holds the first 8000, and the short
// list ends after home 8000 as after the last home of a shorter list.
TEST(ShortList, MoreThan8000HomesFoundListsTheFirst8000AndSaysAllAreDisplayed) {
    ResetViewerState();
    MatchedDatabase database(LetteredHomes(1), std::vector<int>(8000, 2));
    search::State.matchCounts[search::AllItemsEntry] = 9000;
    // 8000 homes are 421 whole screens of 19 and one home on the 422nd.
    std::vector<Key> keys(421, Key::Char('n'));
    keys.insert(keys.end(), {Key::Char('n'), Key::Char('x'), Key::Char('q')});
    const ScreenRun run = RunScreen(viewer::ShowShortList, keys);
    ASSERT_FALSE(run.ranOut);
    // The script has 421 + 3 = 424 keys and q ends the run, so there is one wait for each key and
    // no extra one at the end.
    ASSERT_EQ(run.atKeyWaits.size(), 424u);
    const platform::ScreenSnapshot& last = run.atKeyWaits.at(421);
    EXPECT_EQ(Trimmed(last, 3).substr(0, 12), "8000 DDDDDDD");
    for (int row = 4; row <= 21; ++row) EXPECT_TRUE(RowBlank(last, row)) << row;
    // The prompt gives the length of the list, 8000, not the 9000 homes found.
    EXPECT_EQ(Text(last, 23, 1, 20), "Total Homes =  8000 ");
    EXPECT_EQ(Text(run.atKeyWaits.at(422), 23, 1, 78), AllShown);
    // Limiting the total is a matter of display: the viewer must leave the count of the search
    // itself unchanged.
    EXPECT_EQ(search::State.matchCounts[search::AllItemsEntry], 9000);
}

}  // namespace
