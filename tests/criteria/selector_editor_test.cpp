// Screen tests of the selector editor on the headless backend: moves and wrap-around on one and
// two selector lines, what each move stores and shows on the status panel, the description
// line, the drawn lines, help and prompt of every item, the invalid-command message, finishing.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "criteria/search_criteria.h"
#include "screen/screen.h"
#include "support/case_names.h"
#include "support/choice_texts.h"
#include "support/headless_run.h"
#include "support/key_names.h"
#include "support/listing_fixture.h"
#include "support/screen_colours.h"

namespace {

using platform::keyboard::Key;

using criteria::SearchCriteria;
using testsupport::Attribute;
using testsupport::Row;
using testsupport::RunHasAttribute;
using testsupport::Text;

using testsupport::colours::Normal, testsupport::colours::Title, testsupport::colours::Select,
    testsupport::colours::Subdued, testsupport::colours::Prompt;
using testsupport::keys::Esc, testsupport::keys::Enter, testsupport::keys::Up,
    testsupport::keys::Down, testsupport::keys::Left, testsupport::keys::Right;
// A whole screen row of blanks. The tests compare it with what Row returns, which covers all 80
// columns, so a shorter constant would not match an empty row.
const std::string Blank80(80, ' ');

// Both editor wordings are exactly 40 columns long, so either one covers the other without a
// remainder when T switches them. The colour checks below count columns in these strings: here the
// arrows stand at 7 to 10 and 13 to 16, the C at 19, ENTER at 26 to 30 and ESC at 35 to 37.
const std::string ArrowPrompt = "Press <---  ---> <C>lear ENTER or ESC   ";
const std::string LetterPrompt = "Press <L>eft <R>ight <C> ENTER or <B>ack";
// This text is 79 columns long, so a comparison with the full row has to add one blank. \x18 and
// \x19 are the up and down arrows of code page 437. The blank after each also ends the hex escape,
// which would otherwise take in a following hex digit.
const std::string MainArrowPrompt =
    "      Press \x18 \x19 to select command, ENTER to use, or ESC for database menu      ";
// Also 79 columns, so it reaches across both the 40 columns of an editor prompt and the help text
// to the right of it.
const std::string MainLetterPrompt =
    "Press <U>p or <D>own to select command, ENTER to use or <B>ack to database menu";

// The parentheses pick the constructor that makes `count` copies. Zero gives an empty script; a
// negative count would become a huge size in the cast, so callers must pass zero or more.
std::vector<Key> Times(int count, Key key) {
    return std::vector<Key>(static_cast<std::size_t>(count), key);
}

// Takes the first list by value and appends to that copy, so the caller's list stays as it was and
// calls can be nested to build a script from several parts.
std::vector<Key> Then(std::vector<Key> keys, const std::vector<Key>& more) {
    keys.insert(keys.end(), more.begin(), more.end());
    return keys;
}

// Shared base of the tests here. SetUp writes one database before each test and Run plays a key
// script against it. The tests then look at two results: the screen snapshots taken at each wait
// for a key, and the search criteria the run leaves in the global criteria::State.
class SelectorEditorTest : public ::testing::Test {
  protected:
    // A member, so each test gets a new directory: googletest builds a fresh fixture object per
    // test.
    testsupport::ScratchDirectory directory;
    void SetUp() override {
        // HOMES is the only database, so the Enter in Run's script opens it without a move in the
        // database menu first.
        testsupport::WriteDatabase(directory.Path(), "HOMES", testsupport::MakeHomes(3));
    }
    // Opens the database, types `menuKeys` on the main menu, starts the editor with its direct
    // key and types `keys` in it; the run then hangs up, so the search items keep what the editor
    // stored. The editor as first drawn is snapshot 3 + menuKeys.size(); each key adds one.
    static testsupport::HeadlessRun Run(Key directKey, const std::vector<Key>& keys,
                                        const std::vector<Key>& menuKeys = {}) {
        // 'x' passes the opening screen and Enter opens the highlighted database. Snapshot 0 is
        // therefore the opening screen, 1 the database menu and 2 the main menu, which makes 3 the
        // editor when `menuKeys` is empty.
        std::vector<Key> script = Then({Key::Char('x'), Enter}, menuKeys);
        // The direct key must follow `menuKeys`, because it is the main menu that reads them all,
        // and come before `keys`, which are meant for the editor.
        script.push_back(directKey);
        script = Then(script, keys);
        frame::Settings settings;
        // The display is chosen here because the tests compare attributes with the colour
        // constants and the script holds no answer to a colour question.
        settings.display = frame::DisplayChoice::Color;
        return testsupport::RunHeadless(settings, script);
    }
};

// The cells of rows 16 and 17 in the select colour.
int SelectedCellsOnSelectorLines(const platform::ScreenSnapshot& screen) {
    // Only the two selector rows are counted. The description line on row 18 or 19 highlights its
    // own label, and including it would spoil the comparison with the width of a single label.
    // Each comparison adds 0 or 1.
    int cells = 0;
    for (int row = 16; row <= 17; ++row) {
        for (int column = 1; column <= 80; ++column)
            cells += Attribute(screen, row, column) == Select;
    }
    return cells;
}

// One key sequence and its result in three places: the stored criteria, the selector lines and the
// status panel.
struct MoveCase {
    const char* name;
    char directKey;
    std::vector<Key> keys;
    // A pointer to member, so that the table can name the field in which each item keeps its
    // choice; the test reads it with `criteria.*c.choice`.
    std::int16_t SearchCriteria::*choice;
    // Index of the item in both ShownValues and ActiveFlags.
    int slot;
    // Counted from 1, where entry 1 is the item's "not used" choice.
    int entry;
    const char* label;
    int row;  // where the label stands on the selector lines
    int column;
    int panelRow;
    // Not simply the label. It can be the label's leading characters, as "3" for "3 Bedroom", or
    // the label right-aligned in a field, as "20AC+" with three blanks before it in eight columns.
    const char* panelText;  // at column 24 of the panel row
};

// WithParamInterface is added to the fixture instead of deriving from TestWithParam, which would
// bring in a second ::testing::Test base next to the one in SelectorEditorTest.
class SelectorMoves : public SelectorEditorTest, public ::testing::WithParamInterface<MoveCase> {};

// The keys contain no finishing key, so the last snapshot still shows the editor, with the panel
// value in the select colour. SelectorFinish covers the same panel rows after leaving.
TEST_P(SelectorMoves, StoreTheChoiceAndShowItOnTheLineAndThePanel) {
    const MoveCase& c = GetParam();
    const auto run = Run(Key::Char(c.directKey), c.keys);
    // This is global state that outlives the run, so it can be read after the program has ended.
    const auto& criteria = criteria::State.criteria;
    EXPECT_EQ(criteria.*c.choice, c.entry);
    EXPECT_EQ(criteria.ShownValues[c.slot], c.label);
    // Entry 1 means the item takes no part in the search, and the flag and the asterisk on the
    // panel must both agree with that.
    const bool active = c.entry != 1;
    EXPECT_EQ(criteria.ActiveFlags[c.slot], active);

    const auto& screen = run.atKeyWaits.back();
    const int width = static_cast<int>(std::string(c.label).size());
    EXPECT_EQ(Text(screen, c.row, c.column, width), c.label);
    EXPECT_TRUE(RunHasAttribute(screen, c.row, c.column, width, Select));
    // The label was just found highlighted at its own place, so a total equal to its width shows
    // that no other cell is. A previous label left in the select colour would raise the count.
    EXPECT_EQ(SelectedCellsOnSelectorLines(screen), width);
    const int panelWidth = static_cast<int>(std::string(c.panelText).size());
    EXPECT_EQ(Text(screen, c.panelRow, 24, panelWidth), c.panelText);
    EXPECT_TRUE(RunHasAttribute(screen, c.panelRow, 24, panelWidth, Select));
    // Column 2 of the panel row carries the mark of an active item: a highlighted asterisk, or a
    // plain blank once the item is back on entry 1.
    EXPECT_EQ(Text(screen, c.panelRow, 2, 1), active ? "*" : " ");
    EXPECT_EQ(Attribute(screen, c.panelRow, 2), active ? Select : Normal);
}

// Bedrooms has seven entries: three rights lead from 1 to 4, "3 Bedroom" at column 37, one left
// from 1 wraps to 7, and seven rights come back to 1. The lot descriptions have sixteen entries,
// eight to a line, so the eighth right goes from "Level" at the end of row 16 to "Private" at the
// start of row 17, and a left returns. Upper and lower case letters and arrow keys are mixed on
// purpose, as they must act alike.
INSTANTIATE_TEST_SUITE_P(
    Items, SelectorMoves,
    ::testing::Values(
        MoveCase{"BedroomsThreeRights",
                 '3',
                 {Key::Char('R'), Key::Char('R'), Key::Char('R')},
                 &SearchCriteria::BedroomsChoice,
                 4,
                 4,
                 "3 Bedroom",
                 16,
                 37,
                 6,
                 "3"},
        MoveCase{"BedroomsLeftFromFirstWraps",
                 '3',
                 {Key::Char('l')},
                 &SearchCriteria::BedroomsChoice,
                 4,
                 7,
                 "6 Bedroom",
                 16,
                 70,
                 6,
                 "6"},
        MoveCase{"BedroomsRightFromLastWrapsToNotUsed", '3', Times(7, Key::Char('r')),
                 &SearchCriteria::BedroomsChoice, 4, 1, "- Dont Use", 16, 3, 6, "-"},
        MoveCase{"BathsOnTheirOwnRow", '4', Times(4, Right), &SearchCriteria::BathsChoice, 5, 5,
                 "2.5", 17, 37, 7, "2.5"},
        MoveCase{"BathsClearedShowThreeCharacters",
                 '4',
                 {Left, Key::Char('c')},
                 &SearchCriteria::BathsChoice,
                 5,
                 1,
                 "-.- Don't Use",
                 17,
                 1,
                 7,
                 "-.-"},
        MoveCase{"GarageFirstCharacter",
                 '6',
                 {Key::Char('R'), Right},
                 &SearchCriteria::GarageChoice,
                 8,
                 3,
                 "2 Car",
                 16,
                 42,
                 9,
                 "2"},
        MoveCase{"LotSizeLeftWrapsRightInEight",
                 '7',
                 {Left},
                 &SearchCriteria::LotSizeChoice,
                 9,
                 10,
                 "20AC+",
                 16,
                 64,
                 10,
                 "   20AC+"},
        MoveCase{"LotSizeFirstChoice",
                 '7',
                 {Key::Char('R')},
                 &SearchCriteria::LotSizeChoice,
                 9,
                 2,
                 "5000SF",
                 16,
                 11,
                 10,
                 "  5000SF"},
        MoveCase{"LotDescriptionLastOfFirstLine", '8', Times(7, Key::Char('R')),
                 &SearchCriteria::LotDescriptionAChoice, 10, 8, "Level", 16, 72, 11, "  Level"},
        MoveCase{"LotDescriptionOnToSecondLine", '8', Times(8, Key::Char('R')),
                 &SearchCriteria::LotDescriptionAChoice, 10, 9, "Private", 17, 4, 11, "Private"},
        MoveCase{"LotDescriptionBackToFirstLine", '8',
                 Then(Times(8, Key::Char('R')), {Key::Char('L')}),
                 &SearchCriteria::LotDescriptionAChoice, 10, 8, "Level", 16, 72, 11, "  Level"},
        MoveCase{"LotDescriptionLeftFromFirstWraps",
                 '8',
                 {Key::Char('L')},
                 &SearchCriteria::LotDescriptionAChoice,
                 10,
                 16,
                 "Wooded",
                 17,
                 72,
                 11,
                 " Wooded"},
        MoveCase{"LotDescriptionBOwnRow",
                 '9',
                 {Left, Left},
                 &SearchCriteria::LotDescriptionBChoice,
                 11,
                 15,
                 "Waterfn",
                 17,
                 62,
                 12,
                 "Waterfn"},
        MoveCase{"LotDescriptionBWrapsBackToNotUsed",
                 '9',
                 {Left, Right},
                 &SearchCriteria::LotDescriptionBChoice,
                 11,
                 1,
                 "-------",
                 16,
                 4,
                 12,
                 "-------"},
        MoveCase{"HeatRightInSeven",
                 'H',
                 {Key::Char('R')},
                 &SearchCriteria::HeatChoice,
                 12,
                 2,
                 "Elect",
                 16,
                 21,
                 13,
                 "  Elect"},
        MoveCase{"HeatLeftWraps",
                 'h',
                 {Key::Char('L')},
                 &SearchCriteria::HeatChoice,
                 12,
                 9,
                 "None",
                 16,
                 74,
                 13,
                 "   None"},
        MoveCase{"AreaWholeLabel", '2', Times(8, Key::Char('R')), &SearchCriteria::AreaChoice, 3, 9,
                 "145", 16, 33, 5, "145"},
        MoveCase{"AreaCleared", '2', Then(Times(8, Key::Char('R')), {Key::Char('C')}),
                 &SearchCriteria::AreaChoice, 3, 1, "---", 16, 1, 5, "---"},
        MoveCase{"ClearOnNotUsedChangesNothing",
                 '6',
                 {Key::Char('c'), Key::Char('C')},
                 &SearchCriteria::GarageChoice,
                 8,
                 1,
                 "- Don't Use",
                 16,
                 18,
                 9,
                 "-"}),
    [](const auto& info) { return std::string(info.param.name); });

// The description line after every move, compared with the whole row: the highlighted label
// right-aligned in its field and " = " with its description, nothing else (the lines as written
// out in support/choice_texts.h).
struct DescriptionCase {
    const char* name;
    char directKey;
    int item;  // in testsupport::ListItems
    int row;
    // Width of the label field at the start of the description line. These columns are expected in
    // the select colour and the rest of the row in the normal one.
    int width;
};

class DescriptionLines : public SelectorEditorTest,
                         public ::testing::WithParamInterface<DescriptionCase> {};

// Descriptions differ in length, so a short one drawn over a long one could leave its tail behind.
// The test keeps its own count of the current entry while it replays the keys, and compares the
// full row with the table text after each of them.
TEST_P(DescriptionLines, LeaveNoCharacterOfTheLastDescription) {
    const DescriptionCase& c = GetParam();
    const auto& choices = testsupport::ListItems[static_cast<std::size_t>(c.item)].choices;
    const int count = static_cast<int>(choices.size());
    // Right all the way round, left all the way round, then to entry 9 (the longest description
    // of the area table) and clear.
    const std::vector<Key> keys =
        Then(Then(Times(count, Key::Char('R')), Times(count, Key::Char('L'))),
             Then(Times(8, Key::Char('R')), {Key::Char('C')}));
    // The script has 2 * count + 9 keys. With the sixteen lot descriptions that is 41 keys and 42
    // snapshots to check, counting the one before the first key.
    const auto run = Run(Key::Char(c.directKey), keys);
    int entry = 1;
    // Step 0 is the editor as first drawn, before any key, hence `<=` and the test for k > 0
    // below.
    for (std::size_t k = 0; k <= keys.size(); ++k) {
        if (k > 0) {
            Key key = keys[k - 1];
            // Follows the wrap-around with entries counted from 1. With sixteen entries, right
            // from 8 gives 8 % 16 + 1 = 9 and right from 16 gives 16 % 16 + 1 = 1. Left from 1 has
            // to be a case of its own, since subtracting would give 0. The remaining key is C,
            // which goes back to 1.
            entry = key == Key::Char('R')   ? entry % count + 1
                    : key == Key::Char('L') ? (entry == 1 ? count : entry - 1)
                                            : 1;
        }
        // The table is indexed from 0 while entries count from 1.
        std::string expected = choices[static_cast<std::size_t>(entry - 1)].description;
        // Filling up to 80 columns turns the comparison into one of the whole row, so characters
        // left over from an earlier description fail it.
        expected.resize(80, ' ');
        const auto& screen = run.atKeyWaits[3 + k];
        EXPECT_EQ(Row(screen, c.row), expected) << "after key " << k;
        EXPECT_TRUE(RunHasAttribute(screen, c.row, 1, c.width, Select)) << "after key " << k;
        // From the first column after the label to column 80: for a label of three columns these
        // are the 77 cells from column 4.
        EXPECT_TRUE(RunHasAttribute(screen, c.row, c.width + 1, 80 - c.width, Normal));
    }
}

// The item number is an index into the table and not related to the direct key: '7' is item 4.
// Items with one selector line describe the choice on row 18. The two lot descriptions need row 17
// for their second line and describe it on row 19.
INSTANTIATE_TEST_SUITE_P(Items, DescriptionLines,
                         ::testing::Values(DescriptionCase{"Area", '2', 0, 18, 3},
                                           DescriptionCase{"LotSize", '7', 4, 18, 8},
                                           DescriptionCase{"LotDescriptionA", '8', 5, 19, 7},
                                           DescriptionCase{"LotDescriptionB", '9', 6, 19, 7}),
                         [](const auto& info) { return std::string(info.param.name); });

// What each editor draws as it starts, with entry 1 chosen.
struct LayoutCase {
    char directKey;
    std::vector<std::pair<int, std::string>> lines;  // selector lines: row, text at column 1
    int descriptionRow;                              // 0: none
    // Must be at least 41, because the prompt takes the first 40 columns of row 23 and the test
    // works out the gap between them as helpColumn - 41.
    int helpColumn;
    std::vector<std::string> help;  // rows 20 to 22; row 23 is the same for all
    int firstWidth;                 // highlighted cells of entry 1 at its column
    int firstColumn;
};

class SelectorLayouts : public SelectorEditorTest,
                        public ::testing::WithParamInterface<LayoutCase> {};

// With no editor keys, the run stops at the first drawing. Rows 16 to 23 are compared including
// their blanks, so leftovers of the main menu would be noticed as well as wrong text.
TEST_P(SelectorLayouts, DrawTheLinesHelpAndPrompt) {
    const LayoutCase& c = GetParam();
    const auto run = Run(Key::Char(c.directKey), {});
    const auto& screen = run.atKeyWaits[3];
    for (int row = 16; row <= 19; ++row) {
        // The description line has its own test, DescriptionLines, which also checks it before the
        // first key.
        if (row == c.descriptionRow) continue;
        // A row the case doesn't list must be empty. Baths, for instance, is drawn on row 17
        // alone, and row 16 above it has to be blank.
        std::string expected = Blank80;
        for (const auto& [lineRow, text] : c.lines) {
            if (lineRow == row) expected = text + std::string(80 - text.size(), ' ');
        }
        EXPECT_EQ(Row(screen, row), expected) << row;
    }
    // The first line listed holds entry 1; for baths that is row 17 and not 16.
    const auto& first = c.lines.front();
    EXPECT_TRUE(RunHasAttribute(screen, first.first, c.firstColumn, c.firstWidth, Select));
    EXPECT_EQ(SelectedCellsOnSelectorLines(screen), c.firstWidth);

    // A copy, since the parameter is const and the shared text of row 23 has to be added as the
    // fourth line.
    std::vector<std::string> help = c.help;
    help.push_back("<ENTER> Accept & Goto Main Menu");
    for (int row = 20; row <= 23; ++row) {
        const std::string& text = help[static_cast<std::size_t>(row - 20)];
        const int width = static_cast<int>(text.size());
        EXPECT_EQ(Text(screen, row, c.helpColumn, width), text) << row;
        EXPECT_TRUE(RunHasAttribute(screen, row, c.helpColumn, width, Normal)) << row;
        // What is right of the help text must be blank up to column 80. The ENTER line is 31
        // columns long, so at column 46 this leaves 81 - 46 - 31 = 4 blanks.
        EXPECT_EQ(Text(screen, row, c.helpColumn + width, 81 - c.helpColumn - width),
                  std::string(static_cast<std::size_t>(81 - c.helpColumn - width), ' '))
            << row;
    }
    // Row 23 is left out here because the prompt stands to the left of its help text.
    for (int row = 20; row <= 22; ++row) {
        EXPECT_EQ(Text(screen, row, 1, c.helpColumn - 1),
                  std::string(static_cast<std::size_t>(c.helpColumn - 1), ' '))
            << row;
    }
    // The prompt and the gap after it, up to the help text: for column 46 these are 40 columns of
    // text and 5 blanks.
    EXPECT_EQ(Text(screen, 23, 1, c.helpColumn - 1),
              ArrowPrompt + std::string(static_cast<std::size_t>(c.helpColumn - 41), ' '));
    EXPECT_TRUE(RunHasAttribute(screen, 23, 1, 6, Subdued));
    // The first and last cells of both arrows, ENTER and ESC, and the single C. Checking both ends
    // catches a colour run that starts late or stops early.
    for (int column : {7, 10, 13, 16, 19, 26, 30, 35, 37}) {
        EXPECT_EQ(Attribute(screen, 23, column), Title) << column;
    }
    // The brackets around the C and the blank after ENTER, which must stay out of the title
    // colour.
    for (int column : {18, 20, 31}) EXPECT_EQ(Attribute(screen, 23, column), Subdued) << column;
    EXPECT_FALSE(screen.cursor.visible);
    EXPECT_EQ(screen.cursor.row, 23);
    EXPECT_EQ(screen.cursor.column, 1);
}

// Entry 1 doesn't have to start at column 1: the garage line indents it to 18. Its highlight can
// also be narrower than its text, as for heat, where 7 cells of "------- = Not Used" are lit. The
// area help starts at 49 instead of 46. A direct key occurs once only, because the test name is
// made from it alone.
INSTANTIATE_TEST_SUITE_P(
    Items, SelectorLayouts,
    ::testing::Values(
        LayoutCase{'2',
                   {{16,
                     "--- 121 123 124 141 142 143 144 145 146 147 148 149 150 151 152 155 "
                     "156"}},
                   18,
                   49,
                   {"<L> Move Area selector to left", "<R> Move Area selector to Right",
                    "<C>lear Area From Search"},
                   3,
                   1},
        LayoutCase{'3',
                   {{16,
                     "  - Dont Use  1 Bedroom  2 Bedroom  3 Bedroom  4 Bedroom  5 Bedroom  6 "
                     "Bedroom"}},
                   0,
                   46,
                   {"<L> Move Bedroom selector to left", "<R> Move Bedroom selector to Right",
                    "<C>lear Bedrooms From Search"},
                   10,
                   3},
        LayoutCase{'4',
                   {{17, "-.- Don't Use  1.0    1.5    2.0    2.5    3.0    4.0"}},
                   0,
                   46,
                   {"<L> Move Bath selector to left", "<R> Move Bath selector to Right",
                    "<C>lear Bath From Search"},
                   13,
                   1},
        LayoutCase{'6',
                   {{16, "                 - Don't Use    1 Car    2 Car    3 Car    4 Car"}},
                   0,
                   46,
                   {"<L> Move Gar. selector to left", "<R> Move Gar. selector to Right",
                    "<C>lear Gar. From Search"},
                   11,
                   18},
        LayoutCase{'7',
                   {{16, "--------  5000SF  10000SF  20000SF  1AC  3AC  5AC  10AC  20AC  20AC+"}},
                   18,
                   46,
                   {"<L> Move Lot selector to left", "<R> Move Lot selector to Right",
                    "<C>lear Lot From Search"},
                   8,
                   1},
        LayoutCase{'8',
                   {{16,
                     "   -------   Busline   Corner    Culdsac   Golfcse   Hilly   LakeFrn   "
                     "Level"},
                    {17,
                     "   Private   RiverFn   Seclded   Sloped    Trees     View    Waterfn   "
                     "Wooded"}},
                   19,
                   46,
                   {"<L> Move Lot A selector to left", "<R> Move Lot A selector to Right",
                    "<C>lear Lot A From Search"},
                   7,
                   4},
        LayoutCase{'9',
                   {{16,
                     "   -------   Busline   Corner    Culdsac   Golfcse   Hilly   LakeFrn   "
                     "Level"},
                    {17,
                     "   Private   RiverFn   Seclded   Sloped    Trees     View    Waterfn   "
                     "Wooded"}},
                   19,
                   46,
                   {"<L> Move Lot B selector to left", "<R> Move Lot B selector to Right",
                    "<C>lear Lot B From Search"},
                   7,
                   4},
        LayoutCase{'H',
                   {{16,
                     "------- = Not Used  Elect   Gas   Oil   Solar   Wood   Propane   Other "
                     "  None"}},
                   0,
                   46,
                   {"<L> Move Heat selector to left", "<R> Move Heat selector to Right",
                    "<C>lear Heat From Search"},
                   7,
                   1}),
    [](const auto& info) { return "Key" + std::string(1, info.param.directKey); });

// Eight moves to the right go from entry 1 to entry 9, "145". Its 3 highlighted columns and the 74
// normal ones after them make 77, and the full-row comparison also wants the last three columns
// blank.
TEST_F(SelectorEditorTest, AreaDescriptionOfTheLongestEntryFillsSeventySevenColumns) {
    const auto run = Run(Key::Char('2'), Times(8, Right));
    const auto& screen = run.atKeyWaits.back();
    EXPECT_EQ(Text(screen, 18, 1, 80),
              "145 = Milwaukie,Oak Grove,Gladstone,Mt Scott,Happy Valley,Sunnyside,Clackamas   ");
    EXPECT_TRUE(RunHasAttribute(screen, 18, 1, 3, Select));
    EXPECT_TRUE(RunHasAttribute(screen, 18, 4, 74, Normal));
}

// Leaving at once, and after a move, by each finishing key.
struct FinishCase {
    char directKey;
    std::vector<Key> keys;  // the last one finishes
    int panelRow;
    // Longer than in the move tests where the panel adds words to the value, as in "3 or more.",
    // so the text behind the value is checked too.
    std::string panelText;
    int slot;
    bool active;
};

class SelectorFinish : public SelectorEditorTest,
                       public ::testing::WithParamInterface<FinishCase> {};

// While an editor runs, its panel value is in the select colour; after the finishing key the same
// cells must be normal again, with the value and the asterisk kept.
TEST_P(SelectorFinish, BlanksWhatTheEditorDrewAndKeepsTheChoice) {
    const FinishCase& c = GetParam();
    const auto run = Run(Key::Char(c.directKey), c.keys);
    // The finishing key is the last in the list, so this snapshot is the main menu waiting for its
    // next key.
    const auto& menu = run.atKeyWaits[3 + c.keys.size()];
    for (int row = 16; row <= 22; ++row) EXPECT_EQ(Row(menu, row), Blank80) << row;
    // The main prompt has to cover both the editor prompt and the ENTER help on row 23. The last
    // column is blank because the text has only 79.
    EXPECT_EQ(Text(menu, 23, 1, 80), MainArrowPrompt + " ");
    const int width = static_cast<int>(c.panelText.size());
    EXPECT_EQ(Text(menu, c.panelRow, 24, width), c.panelText);
    EXPECT_TRUE(RunHasAttribute(menu, c.panelRow, 24, width, Normal));
    EXPECT_EQ(Text(menu, c.panelRow, 2, 1), c.active ? "*" : " ");
    EXPECT_EQ(criteria::State.criteria.ActiveFlags[c.slot], c.active);
    // The menu box and the highlight of the main menu are as they were.
    for (int row = 1; row <= 15; ++row) {
        // Snapshot 2 is the main menu just before the direct key. The comparison begins at column
        // 48, so it leaves out the panel values, which a changed choice is meant to alter.
        EXPECT_EQ(Text(menu, row, 48, 33), Text(run.atKeyWaits[2], row, 48, 33)) << row;
    }
}

// Enter, ESC and both cases of B appear as the finishing key, directly and after moves. One left
// on '8' wraps from entry 1 to 16, shown as " Wooded" in seven columns; two rights on 'H' reach
// entry 3, "Gas" behind four blanks.
INSTANTIATE_TEST_SUITE_P(
    Keys, SelectorFinish,
    ::testing::Values(
        FinishCase{'2', {Enter}, 5, "---", 3, false},
        FinishCase{'3', {Esc}, 6, "- or more.", 4, false},
        FinishCase{'4', {Key::Char('B')}, 7, "-.- or more.", 5, false},
        FinishCase{'6', {Key::Char('b')}, 9, "- Car or larger", 8, false},
        FinishCase{'7', {Key::Char('R'), Enter}, 10, "  5000SF", 9, true},
        FinishCase{'8', {Key::Char('L'), Esc}, 11, " Wooded", 10, true},
        FinishCase{'9', Then(Times(8, Key::Char('R')), {Key::Char('b')}), 12, "Private", 11, true},
        FinishCase{'H', {Key::Char('R'), Key::Char('R'), Key::Char('B')}, 13, "    Gas", 12, true},
        FinishCase{'3',
                   {Key::Char('R'), Key::Char('R'), Key::Char('R'), Enter},
                   6,
                   "3 or more.",
                   4,
                   true}),
    [](const auto& info) {
        // The direct key alone would not be a unique name, as '3' is used by two cases, so the
        // names of the pressed keys are added.
        return "Key" + std::string(1, info.param.directKey) + "_" +
               testsupport::KeysName(info.param.keys);
    });

// The up and down arrows are among the bad keys because the selector moves sideways only, although
// the main menu accepts them.
TEST_F(SelectorEditorTest, InvalidKeysGetTheirMessageAndKeepTheChoice) {
    // Each inner list counts as one command. ESC alone finishes the editor, but with more
    // characters behind it it must be read as a single unknown command and give one message. The
    // vector type is spelled out so that the type of the list can be deduced.
    for (const std::vector<Key>& bad :
         {std::vector<Key>{Up}, std::vector<Key>{Down}, std::vector<Key>{Key::Char('5')},
          std::vector<Key>{Key::Char('x')},
          std::vector<Key>{Esc, Key::Char('['), Key::Char('A'), Key::Char('0')}}) {
        // The move to entry 2 comes first so that a choice wrongly reset to 1 would show. The 'k'
        // at the end is the key that acknowledges the message.
        const auto run = Run(Key::Char('3'), Then(Then({Key::Char('R')}, bad), {Key::Char('k')}));
        // Snapshot 3 is the editor, 4 the editor after the move and 5 the message.
        const auto& message = run.atKeyWaits[5];
        EXPECT_EQ(Text(message, 20, 1, 39), "Sorry, you did not type a valid Command");
        EXPECT_TRUE(RunHasAttribute(message, 20, 1, 39, Select));
        EXPECT_EQ(Text(message, 21, 8, 25), "Press any key to continue");
        EXPECT_TRUE(RunHasAttribute(message, 21, 8, 25, Prompt));
        EXPECT_FALSE(message.cursor.visible);
        EXPECT_EQ(message.cursor.row, 23);
        EXPECT_EQ(message.cursor.column, 44);
        const auto& after = run.atKeyWaits.back();
        // The bedroom help starts at column 46, so the message has to be wiped from the 45 columns
        // left of it without touching the help.
        EXPECT_EQ(Text(after, 20, 1, 45), std::string(45, ' '));
        EXPECT_EQ(Text(after, 21, 1, 45), std::string(45, ' '));
        for (int row = 1; row <= 23; ++row) {
            // Beyond the wiped cells, the text of all 23 rows must equal snapshot 4, the editor
            // just before the bad command.
            EXPECT_EQ(Row(after, row), Row(run.atKeyWaits[4], row)) << row;
        }
        EXPECT_EQ(criteria::State.criteria.BedroomsChoice, 2);
    }
}

// The switch is made inside the editor, and the main menu must still use the letters after Enter.
// Snapshot 4 is the editor after 't' and 5 the main menu.
TEST_F(SelectorEditorTest, TSwitchesTheWordingForTheWholeProgram) {
    const auto run = Run(Key::Char('3'), {Key::Char('t'), Enter});
    const auto& letters = run.atKeyWaits[4];
    EXPECT_EQ(Text(letters, 23, 1, 40), LetterPrompt);
    // The letters L, R, C and B, and both ends of ENTER, counted in LetterPrompt.
    for (int column : {8, 15, 23, 26, 30, 36}) EXPECT_EQ(Attribute(letters, 23, column), Title);
    for (int column : {7, 9, 24, 25, 31, 35}) EXPECT_EQ(Attribute(letters, 23, column), Subdued);
    const auto& menu = run.atKeyWaits[5];
    EXPECT_EQ(Text(menu, 23, 1, 79), MainLetterPrompt);
}

// Started from the main menu in the letter wording, whose prompt line is 79 columns long: no
// part of it stays beside the editor's own prompt and help.
TEST_F(SelectorEditorTest, NothingOfTheMainPromptStaysOnTheBottomRow) {
    // The 'T' goes to the main menu before the editor starts. This extra key moves the first
    // drawing of the editor from snapshot 3 to 4.
    const auto run = Run(Key::Char('6'), {}, {Key::Char('T')});
    const auto& screen = run.atKeyWaits[4];
    // Accounts for all 80 columns: 40 of prompt, 5 blanks, 31 of help and 4 blanks.
    EXPECT_EQ(Text(screen, 23, 1, 80), LetterPrompt + std::string(5, ' ') +
                                           "<ENTER> Accept & Goto Main Menu" + std::string(4, ' '));
}

// Entry 1 reads "------- = Not Used" on the selector line, but only the dashes are its label. The
// 11 cells after them must stay normal, while the panel shows the dashes alone in the select
// colour.
TEST_F(SelectorEditorTest, HeatShowsOnlyItsFirstLabelHighlighted) {
    const auto run = Run(Key::Char('H'), {});
    const auto& screen = run.atKeyWaits[3];
    EXPECT_TRUE(RunHasAttribute(screen, 16, 1, 7, Select));
    EXPECT_TRUE(RunHasAttribute(screen, 16, 8, 11, Normal));
    EXPECT_EQ(Text(screen, 13, 24, 7), "-------");
    EXPECT_TRUE(RunHasAttribute(screen, 13, 24, 7, Select));
}

}  // namespace
