// Screen tests of the main screen and its menu on the headless backend: the drawn screen, the
// highlight and marker rules, the prompt wordings, the typo message, leaving, and the hints.
#include "criteria/main_menu.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "criteria/search_criteria.h"
#include "criteria/status_panel.h"
#include "database/listing_files.h"
#include "frame/program.h"
#include "platform/system/files.h"
#include "platform/terminal/console.h"
#include "platform/terminal/keyboard.h"
#include "screen/clock.h"
#include "screen/screen.h"
#include "search/match_list.h"
#include "support/case_names.h"
#include "support/headless_run.h"
#include "support/key_names.h"
#include "support/listing_fixture.h"
#include "support/screen_colours.h"

namespace {

using platform::keyboard::Key;

using testsupport::Attribute;
using testsupport::RunHasAttribute;
using testsupport::Text;

using testsupport::colours::Normal, testsupport::colours::Title, testsupport::colours::Select,
    testsupport::colours::Subdued, testsupport::colours::Prompt, testsupport::colours::Hint;
using testsupport::keys::Esc, testsupport::keys::Enter, testsupport::keys::Up,
    testsupport::keys::Down;

// Opens the first database and runs `menuKeys` on the main menu, then leaves it and the
// program. Snapshot 2 is the main menu as first drawn.
testsupport::HeadlessRun RunMainMenu(std::vector<Key> menuKeys) {
    // The first two keys pass the opening wait and pick the database, using snapshots 0 and 1.
    // With one wait for each menu key, the state after n of them is snapshot 2 + n, which is how
    // the tests below choose their index.
    std::vector<Key> keys{Key::Char('x'), Enter};
    keys.insert(keys.end(), menuKeys.begin(), menuKeys.end());
    // One ESC leaves the main menu, the other the database menu. A test whose own keys leave the
    // main menu has to build its list itself.
    keys.push_back(Esc);
    keys.push_back(Esc);
    frame::Settings settings;
    settings.display = frame::DisplayChoice::Color;
    return testsupport::RunHeadless(settings, keys);
}

// Gives each test a scratch directory of its own with one database, HOMES, of three listings.
class MainMenuTest : public ::testing::Test {
  protected:
    testsupport::ScratchDirectory directory;
    void SetUp() override {
        testsupport::WriteDatabase(directory.Path(), "HOMES", testsupport::MakeHomes(3));
    }
};

// Where each of the 16 commands stands: its label (with the blanks that the highlight covers)
// at row and column, and its "->" marker.
struct ItemPlace {
    int row;
    int column;
    // Trailing blanks belong to the label: the select bar covers them, and the tests take the
    // bar's width from this text.
    std::string label;
    // Column 48 lies outside the menu box and serves the left-hand items; column 63 is inside it,
    // before the right-hand ones.
    int markerColumn;
};
// In menu order, which is what Down follows: the ten left-hand items from top to bottom, then the
// six on the right.
const std::vector<ItemPlace> Items{
    {0, 0, "", 0},  // items are numbered from 1
    {4, 51, "Search Database For Matches  ", 48},
    {5, 51, "View Homes Found By Search   ", 48},
    {6, 51, "Helpful Hints                ", 48},
    {7, 51, "Quit To Pick Database Menu   ", 48},
    {9, 51, "Price Range  ", 48},
    {10, 51, "City         ", 48},
    {11, 51, "Bedrooms     ", 48},
    {12, 51, "# Of Baths   ", 48},
    {13, 51, "Square Feet  ", 48},
    {14, 51, "Garage Size  ", 48},
    {9, 65, "Lot Size       ", 63},
    {10, 65, "Lot Descript A ", 63},
    {11, 65, "Lot Descript B ", 63},
    {12, 65, "Heating System ", 63},
    {13, 65, "RESERVED       ", 63},
    {14, 65, "Clear All Items", 63},
};
// Leaves out the placeholder at index 0, so it must stay one less than the size of Items.
constexpr int ItemCount = 16;

// The text as screen memory holds it: the box characters of the lines below in code page 437.
std::string InCodePage437(std::string_view text) {
    // A box glyph takes three bytes in UTF-8 but one in screen memory. Without the conversion a
    // drawn row would be far longer than the 80 cells it is compared with.
    static const std::vector<std::pair<std::string_view, char>> Box{
        {"\u250c", '\xDA'}, {"\u2510", '\xBF'}, {"\u2514", '\xC0'}, {"\u2518", '\xD9'},
        {"\u2500", '\xC4'}, {"\u2502", '\xB3'}, {"\u251c", '\xC3'}, {"\u2524", '\xB4'},
        {"\u252c", '\xC2'}, {"\u2534", '\xC1'}};
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        // The break leaves just the inner loop, so this flag tells the outer one whether a glyph
        // was consumed or the byte is to be copied as it is.
        bool replaced = false;
        for (const auto& [glyph, byte] : Box) {
            if (text.substr(i, glyph.size()) == glyph) {
                out += byte;
                i += glyph.size();
                replaced = true;
                break;
            }
        }
        if (!replaced) out += text[i++];
    }
    return out;
}

// The item whose label is highlighted, judged by the "->" marker and the select bar.
int MarkedItem(const platform::ScreenSnapshot& screen) {
    // Stays 0 when no marker is on the screen, which is no item's number, so a comparison with the
    // expected item then fails.
    int found = 0;
    for (int item = 1; item <= ItemCount; ++item) {
        const ItemPlace& entry = Items[item];
        if (Text(screen, entry.row, entry.markerColumn, 2) == "->") {
            // EXPECT rather than ASSERT, because GoogleTest's fatal checks cannot be used in a
            // function that returns a value. After a second marker the scan goes on and the last
            // one found is returned.
            EXPECT_EQ(found, 0) << "two markers";
            found = item;
            const int width = static_cast<int>(entry.label.size());
            EXPECT_EQ(Text(screen, entry.row, entry.column, width), entry.label) << item;
            EXPECT_TRUE(RunHasAttribute(screen, entry.row, entry.column, width, Select));
        }
    }
    return found;
}

TEST_F(MainMenuTest, DrawsPanelAndBoxWithTheFirstItemHighlighted) {
    const auto run = RunMainMenu({});
    // Stops the test here if the menu was never reached; the next line would otherwise read past
    // the end.
    ASSERT_GE(run.atKeyWaits.size(), 3u);
    const auto& main = run.atKeyWaits[2];
    // Screen rows 1 to 15 at full width, so row r is at index r - 1. The time in the second row is
    // the fixed one that headless runs show.
    const std::vector<std::string> rows{
        "┌─────────────────────────────────────────────┐  ┌───────┬─────────────┬───────┐",
        "│* = Active  10:30:01am <T>oggle Command Sets │  │       │  Main Menu  │       │",
        "├─────────────────────────────────────────────┤  │       └─────────────┘       │",
        "│ (1) Price Range    - $      0  to  $      0 │->│Search Database For Matches  │",
        "│ (2) Area Of City   - ---                    │  │View Homes Found By Search   │",
        "│ (3) # Of Bedrooms  - - or more.             │  │Helpful Hints                │",
        "│ (4) Baths          - -.- or more.           │  │Quit To Pick Database Menu   │",
        "│ (5) Square Feet    -     0 to     0         │  │    (Items To Search On)     │",
        "│ (6) Garage Size    - - Car or larger        │  │Price Range   Lot Size       │",
        "│ (7) Lot Size       - --------               │  │City          Lot Descript A │",
        "│ (8) Lot Descript A - -------                │  │Bedrooms      Lot Descript B │",
        "│ (9) Lot Descript B - -------                │  │# Of Baths    Heating System │",
        "│ (H) Heat Type      - -------                │  │Square Feet   RESERVED       │",
        "│ (F) RESERVED       - -------                │  │Garage Size   Clear All Items│",
        "└─────────────────────────────────────────────┘  └─────────────────────────────┘",
    };
    for (int row = 1; row <= 15; ++row) {
        EXPECT_EQ(Text(main, row, 1, 80), InCodePage437(rows[static_cast<std::size_t>(row - 1)]))
            << row;
    }
    // Repeats parts of the drawing with the byte for the upright line written out, so these checks
    // do not depend on InCodePage437.
    EXPECT_EQ(Text(main, 2, 1, 13), "\xB3* = Active  ");
    EXPECT_EQ(Text(main, 2, 14, 10), "10:30:01am");
    EXPECT_EQ(Text(main, 2, 24, 24), " <T>oggle Command Sets \xB3");
    EXPECT_EQ(Text(main, 4, 1, 47), "\xB3 (1) Price Range    - $      0  to  $      0 \xB3");
    EXPECT_EQ(Text(main, 14, 50, 31), "\xB3Garage Size   Clear All Items\xB3");
    EXPECT_EQ(MarkedItem(main), 1);
    EXPECT_EQ(Attribute(main, 4, 48), Title);
    // These are the keys a user can press, picked out in the title colour: the T of the toggle and
    // the item numbers and letters. The first pair names its type so that the others can be plain
    // braces.
    for (auto [row, column] : {std::pair{2, 2}, {2, 26}, {4, 4}, {12, 4}, {13, 4}, {14, 4}}) {
        EXPECT_EQ(Attribute(main, row, column), Title) << row << "," << column;
    }
    EXPECT_EQ(Attribute(main, 4, 5), Normal);
    EXPECT_EQ(
        Text(main, 23, 1, 79),
        "      Press \x18 \x19 to select command, ENTER to use, or ESC for database menu      ");
    EXPECT_EQ(Attribute(main, 23, 1), Subdued);
    // The two arrows, then the first and last letters of ENTER (36 and 40) and of ESC (53 and 55).
    for (int column : {13, 15, 36, 40, 53, 55}) EXPECT_EQ(Attribute(main, 23, column), Title);
    // Column 2 holds the active mark, and no item is active on a fresh start.
    for (int row = 4; row <= 14; ++row) EXPECT_EQ(Text(main, row, 2, 1), " ");
}

struct MoveCase {
    std::vector<Key> keys;
    int item;
};

// Adds parameters to the existing fixture, so the moves run on the same database as the other
// tests.
class MainMenuMoves : public MainMenuTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(MainMenuMoves, WrapAroundAndKeepOneMarker) {
    const auto run = RunMainMenu(GetParam().keys);
    // One snapshot for each key after the first drawing: for three keys this is snapshot 5, taken
    // before the closing ESC keys are read.
    const auto& last = run.atKeyWaits[2 + GetParam().keys.size()];
    EXPECT_EQ(MarkedItem(last), GetParam().item);
    // Read after the whole run has ended, so it also shows that leaving the menu does not move the
    // current item.
    EXPECT_EQ(criteria::State.currentMainItem, GetParam().item);
}

// Moves wrap at both ends: Up from item 1 gives 16. In the longest mixed case Up gives 16, T
// changes the prompt but not the item, and the two d keys go to 1 and then 2.
INSTANTIATE_TEST_SUITE_P(
    Keys, MainMenuMoves,
    ::testing::Values(MoveCase{{Up}, 16}, MoveCase{{Key::Char('u')}, 16}, MoveCase{{Up, Down}, 1},
                      MoveCase{{Down, Down, Key::Char('D')}, 4},
                      MoveCase{{Key::Char('U'), Key::Char('U')}, 15},
                      MoveCase{{Up, Key::Char('T'), Key::Char('d'), Key::Char('d')}, 2},
                      // Item 10 to 11 crosses from the left column of the box to the right one.
                      MoveCase{std::vector<Key>(10, Down), 11}),
    [](const auto& info) {
        // The item is part of the name along with the keys; GoogleTest requires the names within a
        // suite to differ.
        return testsupport::KeysName(info.param.keys) + "_To" + std::to_string(info.param.item);
    });

// Down through all 16 items: each label in its place, highlighted in turn with its marker.
TEST_F(MainMenuTest, EveryItemIsHighlightedInTurnWithItsLabel) {
    // Fifteen moves are enough for 16 items, as the first is highlighted before any key. Item 1 is
    // then in snapshot 2 and item 16 in snapshot 17.
    const auto run = RunMainMenu(std::vector<Key>(ItemCount - 1, Down));
    for (int item = 1; item <= ItemCount; ++item) {
        EXPECT_EQ(MarkedItem(run.atKeyWaits[static_cast<std::size_t>(1 + item)]), item);
    }
}

TEST_F(MainMenuTest, MarkerStandsLeftOfTheBoxForTheLeftColumnAndInsideForTheRight) {
    // Up wraps from item 1 to item 16, which goes from the left column to the right in a single
    // key.
    const auto run = RunMainMenu({Up});
    const auto& screen = run.atKeyWaits[3];
    EXPECT_EQ(Text(screen, 14, 63, 2), "->");
    // The old marker has to be blanked and the old label put back to normal, or two items would
    // look chosen.
    EXPECT_EQ(Text(screen, 4, 48, 2), "  ");
    EXPECT_EQ(Attribute(screen, 4, 51), Normal);
}

// A direct key starts its editor with the highlight left where it was and redraws only the
// prompt line afterwards, so a marker that the editor wrote over stays missing; ENTER draws the
// marker again whatever the command did.
struct MarkerCase {
    const char* name;
    std::vector<Key> keys;
    // Direct keys must not change this: it is the item that the arrows had reached, not the one
    // whose editor was opened.
    int item;          // CurrentMainItem afterwards, whose label keeps the highlight
    bool markerShown;  // "->" at its marker position
};

class MarkerRules : public MainMenuTest, public ::testing::WithParamInterface<MarkerCase> {};

TEST_P(MarkerRules, DirectKeysLeaveTheMarkerAloneAndEnterDrawsIt) {
    const MarkerCase& c = GetParam();
    const auto run = RunMainMenu(c.keys);
    // These cases rely on one wait for each key inside the editors as well, so the index shows the
    // menu after the editor has been left.
    const auto& screen = run.atKeyWaits[2 + c.keys.size()];
    EXPECT_EQ(criteria::State.currentMainItem, c.item);
    const ItemPlace& entry = Items[c.item];
    const int width = static_cast<int>(entry.label.size());
    EXPECT_EQ(Text(screen, entry.row, entry.column, width), entry.label);
    EXPECT_TRUE(RunHasAttribute(screen, entry.row, entry.column, width, Select));
    EXPECT_EQ(Text(screen, entry.row, entry.markerColumn, 2), c.markerShown ? "->" : "  ");
    // An editor's own marker must not stay behind at the place of another item.
    for (int item = 1; item <= ItemCount; ++item) {
        if (item == c.item) continue;
        const ItemPlace& other = Items[item];
        EXPECT_EQ(Text(screen, other.row, other.markerColumn, 2), "  ") << item;
    }
    // The editors put their own text on the prompt line, so this shows that the menu has drawn its
    // line again.
    EXPECT_EQ(Text(screen, 23, 1, 79),
              "      Press \x18 \x19 to select command, ENTER to use, or ESC for database menu   "
              "   ");
}

// The range editors blank row 4, column 48 on leaving, which is the marker place of item 1. Opened
// directly from item 1 they take its marker away; from item 9, whose marker is at row 13, they do
// not. In the case of the lot size, six Ups go from 1 through 16 down to 11.
INSTANTIATE_TEST_SUITE_P(
    Keys, MarkerRules,
    ::testing::Values(
        // The price editor writes its own marker at row 4, column 48 and blanks it on leaving.
        MarkerCase{"PriceByDirectKey", {Key::Char('1'), Key::Char('B')}, 1, false},
        MarkerCase{"SquareFeetByDirectKey", {Key::Char('5'), Esc}, 1, false},
        // The selector editors work below the box and leave the marker as it was.
        MarkerCase{"BedroomsByDirectKey", {Key::Char('3'), Key::Char('R'), Enter}, 1, true},
        MarkerCase{"HeatByDirectKeyFromItem16", {Up, Key::Char('h'), Key::Char('b')}, 16, true},
        MarkerCase{"PriceByEnter", {Down, Down, Down, Down, Enter, Key::Char('B')}, 5, true},
        MarkerCase{
            "LotSizeByEnter", {Up, Up, Up, Up, Up, Up, Enter, Key::Char('R'), Enter}, 11, true},
        MarkerCase{"SquareFeetByDirectKeyFromItem9",
                   {Down, Down, Down, Down, Down, Down, Down, Down, Key::Char('5'), Key::Char('b')},
                   9,
                   true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainMenuTest, ReservedItemAndFDoNothing) {
    // Item 15: Up twice from item 1. ENTER on it, then Key::Char('F') and Key::Char('f').
    const auto run = RunMainMenu({Up, Up, Enter, Key::Char('F'), Key::Char('f')});
    // Snapshot 4 is the menu on item 15, and 5 to 7 follow ENTER, F and f. Row 20 is where the
    // typo message would stand, so a blank row shows that these keys are ignored rather than
    // refused.
    for (std::size_t wait = 4; wait <= 7; ++wait) {
        EXPECT_EQ(Text(run.atKeyWaits[wait], 20, 1, 80), std::string(80, ' '));
        EXPECT_EQ(Text(run.atKeyWaits[wait], 13, 63, 2), "->");
    }
}

TEST_F(MainMenuTest, UnknownKeysGiveTheMenuTypoMessage) {
    // The second case is an escape sequence the menu does not know. Its four keys must count as
    // one command: taken singly, the ESC would leave the menu. That is why the message is in
    // snapshot 3 for both cases.
    for (const std::vector<Key>& typo :
         {std::vector<Key>{Key::Char('x')},
          std::vector<Key>{Esc, Key::Char('['), Key::Char('A'), Key::Char('0')}}) {
        std::vector<Key> keys = typo;
        // Answers "Press any key" so that the test can look at the menu afterwards.
        keys.push_back(Key::Char('k'));
        const auto run = RunMainMenu(keys);
        const auto& message = run.atKeyWaits[3];
        EXPECT_EQ(Text(message, 20, 12, 56),
                  "Hmmmm, was that a typo? I didn't recognize that command.");
        EXPECT_EQ(Attribute(message, 20, 12), Title);
        EXPECT_EQ(Text(message, 21, 27, 25), "Press any key to continue");
        EXPECT_TRUE(RunHasAttribute(message, 21, 27, 25, Prompt));
        EXPECT_EQ(message.cursor.row, 23);
        EXPECT_EQ(message.cursor.column, 44);
        const auto& after = run.atKeyWaits[4];
        // Both message rows must be blank again, and the highlight must not have moved.
        EXPECT_EQ(Text(after, 20, 1, 80), std::string(80, ' '));
        EXPECT_EQ(Text(after, 21, 1, 80), std::string(80, ' '));
        EXPECT_EQ(MarkedItem(after), 1);
    }
}

TEST_F(MainMenuTest, TSwitchesThePromptWording) {
    const auto run = RunMainMenu({Key::Char('t')});
    const auto& letters = run.atKeyWaits[3];
    EXPECT_EQ(Text(letters, 23, 1, 79),
              "Press <U>p or <D>own to select command, ENTER to use or <B>ack to database menu");
    // The letters inside the angle brackets and the start of ENTER; column 9, the closing bracket
    // after U, keeps the subdued colour.
    for (int column : {8, 16, 41, 58}) EXPECT_EQ(Attribute(letters, 23, column), Title);
    EXPECT_EQ(Attribute(letters, 23, 9), Subdued);
    EXPECT_FALSE(letters.cursor.visible);
    EXPECT_EQ(letters.cursor.row, 23);
}

TEST_F(MainMenuTest, LeavingClosesTheDatabaseAndComesBackToTheDatabaseMenu) {
    // ESC, B in either case, and item 4 of the menu, reached with three Downs and used with ENTER,
    // must all have the same effect.
    for (const std::vector<Key>& leave :
         {std::vector<Key>{Esc}, std::vector<Key>{Key::Char('B')}, std::vector<Key>{Key::Char('b')},
          std::vector<Key>{Down, Down, Down, Enter}}) {
        std::vector<Key> keys{Key::Char('x'), Enter};
        keys.insert(keys.end(), leave.begin(), leave.end());
        // A single ESC, for the database menu. RunMainMenu would add two, and the first of them
        // could hide a way of leaving that did not work.
        keys.push_back(Esc);
        frame::Settings settings;
        const auto run = testsupport::RunHeadless(settings, keys);
        // The last wait of the run: the database menu just before ESC ends the program.
        const auto& menu = run.atKeyWaits.back();
        EXPECT_EQ(Text(menu, 4, 2, 12), "HOMES.HMS   ");
        EXPECT_EQ(Text(menu, 2, 69, 10), "10:30:01am");
        EXPECT_EQ(platform::files::OpenFileCount(), 0);
        EXPECT_FALSE(criteria::AnyItemActive());
        EXPECT_EQ(run.status, 0);
    }
}

TEST_F(MainMenuTest, HintsAppearBelowTheMenuAndGoAfterAKey) {
    const auto run = RunMainMenu({Down, Down, Enter, Key::Char('k')});
    // Two Downs lead to item 3, so snapshot 4 is the menu before ENTER, 5 the hints, and 6 the
    // menu after the key.
    const auto& hints = run.atKeyWaits[5];
    EXPECT_EQ(Text(hints, 16, 1, 38), "(1) Read the brief instruction manual!");
    EXPECT_EQ(Text(hints, 21, 1, 73),
              "(6) If you get frustrated, pull the cord and go fishing/shopping/golfing.");
    EXPECT_TRUE(RunHasAttribute(hints, 19, 1, 77, Hint));
    EXPECT_EQ(Text(hints, 22, 24, 31), "Press any key for the main menu");
    EXPECT_EQ(Attribute(hints, 22, 24), Title);
    // The hints use the rows from 16 on; the status panel above them must stay as it was.
    for (int row = 1; row <= 15; ++row) {
        EXPECT_EQ(Text(hints, row, 1, 47), Text(run.atKeyWaits[4], row, 1, 47)) << row;
    }
    const auto& after = run.atKeyWaits[6];
    for (int row = 16; row <= 22; ++row) EXPECT_EQ(Text(after, row, 1, 80), std::string(80, ' '));
    EXPECT_EQ(MarkedItem(after), 3);
}

// The clear-all question run on its own over a drawn main screen.
class ClearAllTest : public ::testing::Test {
  protected:
    // These tests do not go through RunHeadless, so the connections, colours, empty screen and
    // criteria are set up here.
    void SetUp() override {
        frame::ConnectSubsystems();
        screen::State.monitorKind = screen::Monitor::Color;
        platform::ResetVideo();
        criteria::ResetCriteria();
        criteria::State.currentMainItem = 16;
        criteria::RedrawMainScreen();
        // Taken while the fields are still empty: this is the panel that a Yes has to bring back.
        cleared = platform::TakeSnapshot();
        // The fields are written directly, without the editors, so the number, the active flag and
        // the shown text of each item have to be made to agree by hand.
        auto& c = criteria::State.criteria;
        c.PriceMin = 5000;
        c.PriceMax = 9950000;
        c.ActiveFlags[1] = c.ActiveFlags[2] = true;
        c.ShownValues[1] = "5000";
        c.ShownValues[2] = "9950000";
        c.BedroomsChoice = 4;
        c.ActiveFlags[4] = true;
        c.ShownValues[4] = "3 Bedroom";
        c.LotSizeChoice = 10;
        c.ActiveFlags[9] = true;
        c.ShownValues[9] = "20AC+";
        // A count that differs from zero, to tell whether an answer clears the match list or
        // leaves it alone.
        search::State.matchCounts[14] = 12;
        // Brings the panel into line with the values just written; without it the screen would
        // still show the empty fields.
        criteria::RedrawActiveMarks();
    }
    platform::ScreenSnapshot cleared;
    // Runs the question alone. The last of `keys` dismisses the acknowledgement, so a list needs
    // an answer followed by one more key. The observer, if given, is called at each key wait.
    void Answer(std::deque<Key> keys, platform::keyboard::KeyWaitObserver observer = {}) {
        platform::console::OpenHeadlessConsole(std::move(keys), std::move(observer));
        criteria::ConfirmClearAll();
        platform::console::CloseConsole();
    }
};

TEST_F(ClearAllTest, ActiveItemsShowTheirMarksAndValuesInTheirForms) {
    // RowText is cut with indexes from 0 while CellAt counts from 1, so substr(0, 47) covers
    // columns 1 to 47, the panel.
    EXPECT_EQ(platform::RowText(4).substr(0, 47),
              "\xB3*(1) Price Range    - $   5000  to  $9950000 \xB3");
    EXPECT_EQ(platform::CellAt(4, 2).attribute, Select);
    EXPECT_EQ(platform::RowText(6).substr(20, 13), " - 3 or more.");
    // The label has five characters and its field eight, hence three blanks in front.
    EXPECT_EQ(platform::RowText(10).substr(23, 8), "   20AC+");
    EXPECT_EQ(platform::RowText(5).substr(1, 1), " ");
}

TEST_F(ClearAllTest, YesClearsEverythingButKeepsTheWordsAfterTheFields) {
    // The q is neither answer and must be passed over; y clears, and k dismisses the
    // acknowledgement.
    Answer({Key::Char('q'), Key::Char('y'), Key::Char('k')});
    EXPECT_FALSE(criteria::AnyItemActive());
    EXPECT_EQ(criteria::State.criteria.PriceMax, 0);
    EXPECT_EQ(search::State.matchCounts[14], 0);
    for (int row = 1; row <= 15; ++row) {
        // Comparing whole panel rows also covers fixed words such as "or more.", which a blanking
        // that reached too far would wipe out.
        EXPECT_EQ(platform::RowText(row).substr(0, 47), Text(cleared, row, 1, 47)) << row;
    }
    // The question, the acknowledgement and the "Press any key" line use rows 17 to 19, and none
    // of them may remain.
    EXPECT_EQ(platform::RowText(17), std::string(80, ' '));
    EXPECT_EQ(platform::RowText(18), std::string(80, ' '));
    EXPECT_EQ(platform::RowText(19), std::string(80, ' '));
}

TEST_F(ClearAllTest, NoKeepsEveryFieldMarkAndTheMatchList) {
    Answer({Key::Char('N'), Key::Char('k')});
    EXPECT_TRUE(criteria::AnyItemActive());
    EXPECT_EQ(criteria::State.criteria.PriceMin, 5000);
    // Clearing sets this count to 0, so the 12 from SetUp shows that the match list was not
    // touched.
    EXPECT_EQ(search::State.matchCounts[14], 12);
    EXPECT_EQ(platform::CellAt(4, 2).character, '*');
    EXPECT_EQ(platform::RowText(17), std::string(80, ' '));
    EXPECT_EQ(platform::RowText(18), std::string(80, ' '));
}

TEST_F(ClearAllTest, TheQuestionAndItsAnswersStandWhereTheyShould) {
    std::vector<platform::ScreenSnapshot> waits;
    Answer({Key::Char('y'), Key::Char('k')}, [&] { waits.push_back(platform::TakeSnapshot()); });
    // One wait for the question and one for the acknowledgement; the indexes below depend on it.
    ASSERT_EQ(waits.size(), 2u);
    const std::string question =
        "Are You sure you want to clear all the search fields?   <Y>es   <N>o ";
    const int width = static_cast<int>(question.size());
    EXPECT_EQ(Text(waits[0], 18, 6, width), question);
    EXPECT_TRUE(RunHasAttribute(waits[0], 18, 6, width, Select));
    EXPECT_TRUE(waits[0].cursor.visible);
    // The question takes columns 6 to 74, and the cursor waits a little to the right of it.
    EXPECT_EQ(waits[0].cursor.column, 76);
    EXPECT_EQ(Text(waits[1], 17, 27, 25), "Search fields now cleared");
    EXPECT_EQ(Text(waits[1], 19, 27, 25), "Press any key to continue");
    EXPECT_FALSE(waits[1].cursor.visible);
}

TEST_F(ClearAllTest, OtherKeysAskAgainUntilYesOrNo) {
    const struct {
        std::deque<Key> keys;
        bool cleared;
        int row, column;
        std::string message;
    } cases[] = {
        {{Enter, Key::Char(' '), Key::Char('x'), Key::Char('Y'), Key::Char('k')},
         true,
         17,
         27,
         "Search fields now cleared"},
        {{Up, Key::Char('1'), Key::Char('n'), Key::Char('k')},
         false,
         17,
         16,
         "Whew that was close! Search fields not deleted."},
    };
    for (const auto& c : cases) {
        // GoogleTest calls SetUp once for the test, but the first case clears the fields, so the
        // second needs them filled again.
        SetUp();
        std::vector<platform::ScreenSnapshot> waits;
        Answer(c.keys, [&] { waits.push_back(platform::TakeSnapshot()); });
        // One wait for each key: an ignored key neither skips a wait nor adds one.
        ASSERT_EQ(waits.size(), c.keys.size());
        // Every key before the answer leaves the question standing and changes nothing.
        for (std::size_t k = 0; k + 2 < waits.size(); ++k) {
            EXPECT_EQ(Text(waits[k], 18, 6, 5), "Are Y") << k;
            EXPECT_EQ(Text(waits[k], 17, 1, 80), std::string(80, ' ')) << k;
        }
        const auto& acknowledged = waits[waits.size() - 1];
        EXPECT_EQ(Text(acknowledged, c.row, c.column, static_cast<int>(c.message.size())),
                  c.message);
        EXPECT_TRUE(RunHasAttribute(acknowledged, c.row, c.column,
                                    static_cast<int>(c.message.size()), Select));
        // The question is gone while the acknowledgement is still up.
        EXPECT_EQ(Text(acknowledged, 18, 1, 80), std::string(80, ' '));
        EXPECT_EQ(criteria::AnyItemActive(), !c.cleared);
        // Read from the live screen after the last key, unlike the snapshots above, so the message
        // must have been wiped by then.
        EXPECT_EQ(platform::RowText(c.row), std::string(80, ' '));
    }
}

TEST(PanelForms, WriteEachItemItsOwnWay) {
    using criteria::InPanelForm;
    using criteria::PanelForm;
    // The leading-character forms cut the label, and the right-aligned ones pad it to their width:
    // "5000" gets three blanks to make seven, while "Busline" and "12900" fill their fields
    // exactly and stay as they are.
    EXPECT_EQ(InPanelForm("3 Bedroom", PanelForm::FirstCharacter), "3");
    EXPECT_EQ(InPanelForm("-.- Don't Use", PanelForm::FirstThree), "-.-");
    EXPECT_EQ(InPanelForm("20AC+", PanelForm::RightIn8), "   20AC+");
    EXPECT_EQ(InPanelForm("Busline", PanelForm::RightIn7), "Busline");
    EXPECT_EQ(InPanelForm("5000", PanelForm::RightIn7), "   5000");
    EXPECT_EQ(InPanelForm("12900", PanelForm::RightIn5), "12900");
    EXPECT_EQ(InPanelForm("145", PanelForm::WholeLabel), "145");
}

}  // namespace
