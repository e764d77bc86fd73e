// Screen tests of the price and square-feet editors on the headless backend: steps, limits,
// refusals and clearing as seen in the search items and on the status panel, the editor's box,
// highlight and prompt, and the way back to the main menu; the range rules under long key runs.
#include "criteria/range_editor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "criteria/main_menu.h"
#include "criteria/search_criteria.h"
#include "platform/terminal/console.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/video.h"
#include "screen/screen.h"
#include "support/case_names.h"
#include "support/headless_run.h"
#include "support/key_names.h"
#include "support/listing_fixture.h"
#include "support/main_screen_texts.h"
#include "support/screen_colours.h"

namespace {

using platform::keyboard::Key;

using testsupport::Attribute;
using testsupport::RunHasAttribute;
using testsupport::Text;

using testsupport::colours::Normal, testsupport::colours::Title, testsupport::colours::Select,
    testsupport::colours::Subdued, testsupport::colours::Prompt;
using testsupport::keys::Esc, testsupport::keys::Enter, testsupport::keys::Up,
    testsupport::keys::Down;

// The editor's items, by number.
enum Item : int {
    // The numbers double as screen positions: item n stands on row n + 3 of the box, so Minimum is
    // on row 4 and GoBack on row 11.
    Minimum = 1,
    Maximum,
    RaiseSmall,
    RaiseLarge,
    LowerSmall,
    LowerLarge,
    Clear,
    GoBack,
};

// ENTER pressed `times` on `item`.
struct Step {
    int item;
    // The default lets a case write {Maximum} for a single press, as choosing the bound needs just
    // one.
    int times = 1;
};

// The keys for the steps, moving down from item 1 to each step's item in turn.
std::vector<Key> KeysFor(const std::vector<Step>& steps) {
    // The walk goes downwards and wraps from 8 to 1, so going back up costs the long way round:
    // from RaiseLarge (4) to Minimum (1) it takes five Downs, through 5, 6, 7 and 8. Passing
    // GoBack this way is harmless because no ENTER is pressed on it. The keys fit an editor whose
    // marker is on item 1 when they begin, and an item outside 1 to 8 would make the inner loop
    // endless.
    std::vector<Key> keys;
    int current = Minimum;
    for (const Step& step : steps) {
        for (; current != step.item; current = current % 8 + 1) keys.push_back(Down);
        keys.insert(keys.end(), static_cast<std::size_t>(step.times), Enter);
    }
    return keys;
}

// Whether the steps leave the maximum as the bound being set.
bool SettingMaximum(const std::vector<Step>& steps) {
    // Starts false because a visit to the editor begins on the minimum. The last Minimum or
    // Maximum step decides; raises, lowerings and Clear leave the choice as it was.
    bool maximum = false;
    for (const Step& step : steps) {
        if (step.item == Minimum || step.item == Maximum) maximum = step.item == Maximum;
    }
    return maximum;
}

// Where an editor's range shows on the status panel and how it is stored.
struct Editor {
    // The key that opens the editor from the main menu.
    char directKey;
    // Rows and columns count from 1, on a screen 80 columns wide.
    int row;
    int lowColumn;
    int highColumn;
    // Width of each of the two number fields; the values are right-aligned in it.
    int width;
    // Index of the lower bound in both ShownValues and ActiveFlags; highSlot is the same for the
    // upper bound.
    int lowSlot;
    int highSlot;
    // Functions rather than stored values, so that a test reads the global search items at the
    // moment of the check, after the keys have been played.
    std::int32_t (*min)();
    std::int32_t (*max)();
};

// On row 4 the minimum fills columns 25 to 31 and the maximum columns 39 to 45.
const Editor Price{'1',
                   4,
                   25,
                   39,
                   7,
                   1,
                   2,
                   [] { return criteria::State.criteria.PriceMin; },
                   [] { return criteria::State.criteria.PriceMax; }};
// On row 8 the fields are columns 24 to 28 and 33 to 37. The braces give the lambdas the int32_t
// result that the function pointers need, and would not compile if the conversion narrowed.
const Editor SquareFeet{'5',
                        8,
                        24,
                        33,
                        5,
                        6,
                        7,
                        [] { return std::int32_t{criteria::State.criteria.SquareFeetMin}; },
                        [] { return std::int32_t{criteria::State.criteria.SquareFeetMax}; }};

// Pads on the left, so 5000 in width 7 becomes three spaces and "5000". The number must fit: with
// more digits than `width` the unsigned subtraction would wrap round to a huge length. The largest
// values expected here, 9950000 in 7 and 12900 in 5, fill their fields exactly.
std::string RightIn(std::int32_t value, int width) {
    const std::string digits = std::to_string(value);
    return std::string(static_cast<std::size_t>(width) - digits.size(), ' ') + digits;
}

class RangeEditorTest : public ::testing::Test {
  protected:
    testsupport::ScratchDirectory directory;
    void SetUp() override {
        testsupport::WriteDatabase(directory.Path(), "HOMES", testsupport::MakeHomes(3));
    }
    // Opens the database, starts the editor with its direct key and types `keys` in it; the
    // run then hangs up, so the search items keep what the editor left in them. Snapshot 3 is
    // the editor as first drawn; snapshot 3 + k follows the editor's key k.
    static testsupport::HeadlessRun Run(const Editor& editor, std::vector<Key> keys,
                                        std::vector<Key> menuKeys = {}) {
        // The first two keys lead to the main menu and the direct key opens the editor, which is
        // why its first drawing is snapshot 3, counted from 0. Each key in `menuKeys` goes in
        // before the direct key and moves the editor's snapshots one further on.
        std::vector<Key> script{Key::Char('x'), Enter};
        script.insert(script.end(), menuKeys.begin(), menuKeys.end());
        script.push_back(Key::Char(editor.directKey));
        script.insert(script.end(), keys.begin(), keys.end());
        frame::Settings settings;
        // The attribute checks compare with fixed colour constants, so the run asks for the colour
        // display.
        settings.display = frame::DisplayChoice::Color;
        return testsupport::RunHeadless(settings, script);
    }
};

struct RangeCase {
    const char* name;
    const Editor* editor;
    std::vector<Step> steps;
    std::int32_t min;
    std::int32_t max;
    // Whether the range takes part in the search, expected to be the same for both slots.
    bool active;
};

class RangeCommands : public RangeEditorTest, public ::testing::WithParamInterface<RangeCase> {};

// Checks one outcome in three places that must agree: the numeric bounds, the stored texts and
// flags, and the panel as drawn at the last key wait. The search items are read after the run,
// which works because it ends inside the editor with no further key to alter them.
TEST_P(RangeCommands, StoreTheRangeAndShowItOnThePanel) {
    const RangeCase& c = GetParam();
    const Editor& e = *c.editor;
    const auto run = Run(e, KeysFor(c.steps));
    const auto& criteria = criteria::State.criteria;
    EXPECT_EQ(e.min(), c.min);
    EXPECT_EQ(e.max(), c.max);
    // The stored text has no padding, unlike the field on the panel, which RightIn fills out with
    // spaces.
    EXPECT_EQ(criteria.ShownValues[e.lowSlot], std::to_string(c.min));
    EXPECT_EQ(criteria.ShownValues[e.highSlot], std::to_string(c.max));
    EXPECT_EQ(criteria.ActiveFlags[e.lowSlot], c.active);
    EXPECT_EQ(criteria.ActiveFlags[e.highSlot], c.active);

    const auto& screen = run.atKeyWaits.back();
    EXPECT_EQ(Text(screen, e.row, e.lowColumn, e.width), RightIn(c.min, e.width));
    EXPECT_EQ(Text(screen, e.row, e.highColumn, e.width), RightIn(c.max, e.width));
    // Column 2 holds the mark of an active item, which also changes colour along with the flag.
    EXPECT_EQ(Text(screen, e.row, 2, 1), c.active ? "*" : " ");
    EXPECT_EQ(Attribute(screen, e.row, 2), c.active ? Select : Normal);
    // The bound being set is highlighted, with "YES" on its row of the box.
    const bool maximum = SettingMaximum(c.steps);
    // Both fields are checked, so a highlight left behind on the other bound after a switch fails
    // as well.
    EXPECT_TRUE(
        RunHasAttribute(screen, e.row, maximum ? e.highColumn : e.lowColumn, e.width, Select));
    EXPECT_TRUE(
        RunHasAttribute(screen, e.row, maximum ? e.lowColumn : e.highColumn, e.width, Normal));
    // Rows 4 and 5 are items 1 and 2 of the box, and columns 77 to 79 hold their YES or dashes.
    EXPECT_EQ(Text(screen, maximum ? 5 : 4, 77, 3), "YES");
    EXPECT_EQ(Text(screen, maximum ? 4 : 5, 77, 3), "---");
}

// Steps are 5000 and 25000. Raising the maximum of a cleared range also sets the minimum to 5000,
// and raising the minimum past the maximum takes the maximum along: with 5000 to 100000, five
// large raises give 30000, 55000, 80000, 105000 and 130000, the last two moving both bounds.
// Lowering is refused if the minimum would fall below 5000 or the maximum below the minimum, as
// with 120000 - 25000 against 100000. From zero, 397 large raises reach 9925000 and the other
// three of 400 are refused; five small ones then reach 9950000.
INSTANTIATE_TEST_SUITE_P(
    Price, RangeCommands,
    ::testing::Values(
        RangeCase{"SmallRaiseOfClearedMinimum", &Price, {{RaiseSmall}}, 5000, 5000, true},
        RangeCase{
            "SmallRaiseOfClearedMaximum", &Price, {{Maximum}, {RaiseSmall}}, 5000, 5000, true},
        RangeCase{
            "LargeRaiseOfClearedMaximum", &Price, {{Maximum}, {RaiseLarge}}, 5000, 25000, true},
        RangeCase{"RaisedMinimumPullsUpTheMaximum",
                  &Price,
                  {{Maximum}, {RaiseLarge, 4}, {Minimum}, {RaiseLarge, 5}},
                  130000,
                  130000,
                  true},
        RangeCase{"MaximumNotLoweredBelowMinimum",
                  &Price,
                  {{RaiseLarge, 4}, {Maximum}, {RaiseSmall, 4}, {LowerLarge}},
                  100000,
                  120000,
                  true},
        RangeCase{"MaximumLoweredDownToMinimumOnly",
                  &Price,
                  {{RaiseLarge, 4}, {Maximum}, {RaiseSmall, 4}, {LowerSmall, 5}},
                  100000,
                  100000,
                  true},
        RangeCase{
            "MinimumAt5000NotLowered", &Price, {{RaiseSmall}, {LowerSmall}}, 5000, 5000, true},
        RangeCase{"MinimumAt25000NotLoweredBy25000",
                  &Price,
                  {{RaiseLarge}, {LowerLarge}},
                  25000,
                  25000,
                  true},
        RangeCase{"MinimumAt30000LoweredBy25000",
                  &Price,
                  {{RaiseSmall}, {RaiseLarge}, {LowerLarge}},
                  5000,
                  30000,
                  true},
        RangeCase{"LargeRaisesStopAt9925000",
                  &Price,
                  {{Maximum}, {RaiseLarge, 400}},
                  5000,
                  9925000,
                  true},
        RangeCase{"SmallRaiseStillWorksAt9925000",
                  &Price,
                  {{Maximum}, {RaiseLarge, 400}, {RaiseSmall}},
                  5000,
                  9930000,
                  true},
        RangeCase{"NeitherRaiseWorksAt9950000",
                  &Price,
                  {{Maximum}, {RaiseLarge, 400}, {RaiseSmall, 10}, {RaiseLarge}},
                  5000,
                  9950000,
                  true},
        RangeCase{"MinimumStopsAt9950000",
                  &Price,
                  {{RaiseLarge, 400}, {RaiseSmall, 10}},
                  9950000,
                  9950000,
                  true},
        RangeCase{"LoweringAClearedRangeChangesNothing",
                  &Price,
                  {{LowerSmall}, {LowerLarge}, {Maximum}, {LowerSmall}},
                  0,
                  0,
                  false},
        RangeCase{"ClearMakesTheItemInactive", &Price, {{RaiseLarge, 3}, {Clear}}, 0, 0, false},
        RangeCase{"RaiseAfterClearStartsAgain",
                  &Price,
                  {{RaiseLarge, 3}, {Clear}, {Maximum}, {RaiseLarge}},
                  5000,
                  25000,
                  true},
        RangeCase{"SettingTheBoundDoesNotChangeIt",
                  &Price,
                  {{RaiseLarge}, {Maximum}, {Minimum}, {Maximum}},
                  25000,
                  25000,
                  true}),
    [](const auto& info) { return std::string(info.param.name); });

// Steps are 100 and 1000, and the raise limit tests the value before the step, not the result.
// Eleven large and nine small raises give 11900, still below 12000, so one more large raise is
// accepted and yields 12900; the next is refused. Going up by 1000 from zero, the twelfth raise
// lands on 12000, where both kinds stop. For the lowering cases the maximum is 2000 and the
// minimum 100 + 14 x 100 = 1500, so 1000 is refused as a new maximum while 1900 is accepted.
INSTANTIATE_TEST_SUITE_P(
    SquareFeet, RangeCommands,
    ::testing::Values(
        RangeCase{
            "LargeRaiseOfClearedMaximum", &SquareFeet, {{Maximum}, {RaiseLarge}}, 100, 1000, true},
        RangeCase{"SmallRaiseOfClearedMinimum", &SquareFeet, {{RaiseSmall}}, 100, 100, true},
        RangeCase{"RaisedFrom11900To12900",
                  &SquareFeet,
                  {{Maximum}, {RaiseLarge, 11}, {RaiseSmall, 9}, {RaiseLarge, 2}},
                  100,
                  12900,
                  true},
        RangeCase{"NeitherRaiseWorksAt12000",
                  &SquareFeet,
                  {{Maximum}, {RaiseLarge, 13}, {RaiseSmall}},
                  100,
                  12000,
                  true},
        RangeCase{"RaisedMinimumPullsUpTheMaximumTo12000",
                  &SquareFeet,
                  {{RaiseLarge, 14}},
                  12000,
                  12000,
                  true},
        RangeCase{
            "MinimumAt100NotLowered", &SquareFeet, {{RaiseSmall}, {LowerSmall}}, 100, 100, true},
        RangeCase{"MinimumAt1000NotLoweredBy1000",
                  &SquareFeet,
                  {{RaiseLarge}, {LowerLarge}},
                  1000,
                  1000,
                  true},
        RangeCase{"MinimumAt1100LoweredBy1000",
                  &SquareFeet,
                  {{RaiseSmall}, {RaiseLarge}, {LowerLarge}},
                  100,
                  1100,
                  true},
        RangeCase{
            "MaximumNotLoweredBelowMinimum",
            &SquareFeet,
            {{Maximum}, {RaiseLarge, 2}, {Minimum}, {RaiseSmall, 14}, {Maximum}, {LowerLarge}},
            1500,
            2000,
            true},
        RangeCase{
            "MaximumLoweredBy100",
            &SquareFeet,
            {{Maximum}, {RaiseLarge, 2}, {Minimum}, {RaiseSmall, 14}, {Maximum}, {LowerSmall}},
            1500,
            1900,
            true},
        RangeCase{"LoweringAClearedRangeChangesNothing",
                  &SquareFeet,
                  {{Maximum}, {LowerLarge}, {LowerSmall}},
                  0,
                  0,
                  false},
        RangeCase{"ClearMakesTheItemInactive",
                  &SquareFeet,
                  {{Maximum}, {RaiseLarge}, {Clear}},
                  0,
                  0,
                  false}),
    [](const auto& info) { return std::string(info.param.name); });

// The editor's box, as each editor draws it over the main menu box.
struct BoxCase {
    const Editor* editor;
    std::vector<std::string> rows;  // rows 2 and 4 to 11 between the two vertical lines
};

class EditorBoxes : public RangeEditorTest, public ::testing::WithParamInterface<BoxCase> {};

// No keys are typed in the editor, so snapshot 3 shows it as first drawn, before any command could
// have changed the box, the highlight or the prompt.
TEST_P(EditorBoxes, ReplaceTheMenuBoxWithTheFirstItemHighlighted) {
    const BoxCase& c = GetParam();
    const auto run = Run(*c.editor, {});
    const auto& screen = run.atKeyWaits[3];
    // The box spans columns 50 to 80. The bytes are line-drawing characters of code page 437; the
    // title sits in a frame of its own, 13 columns wide, hung from the top edge between two
    // 7-column gaps.
    EXPECT_EQ(Text(screen, 1, 50, 31), "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC2" +
                                           std::string(13, '\xC4') +
                                           "\xC2\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF");
    EXPECT_EQ(Text(screen, 3, 50, 31),
              "\xB3       \xC0" + std::string(13, '\xC4') + "\xD9       \xB3");
    EXPECT_EQ(Text(screen, 2, 50, 31), "\xB3       \xB3" + c.rows[0] + "\xB3       \xB3");
    for (int row = 4; row <= 11; ++row) {
        // rows[0] is the title on row 2, and row 3 is the title's lower edge, so row 4 takes
        // rows[1] and row 11 takes rows[8].
        EXPECT_EQ(Text(screen, row, 50, 31), "\xB3" + c.rows[row - 3] + "\xB3") << row;
    }
    EXPECT_EQ(Text(screen, 12, 50, 31), "\xC0" + std::string(29, '\xC4') + "\xD9");
    // The main menu box reaches down to row 15 but this one ends at row 12, so the rows below must
    // be blanked or the old box would show through.
    for (int row = 13; row <= 15; ++row) {
        EXPECT_EQ(Text(screen, row, 50, 31), std::string(31, ' ')) << row;
    }
    // The label in columns 51 to 75 and the YES in 77 to 79 are checked separately; the gap in
    // column 76 between them is left out of the check.
    EXPECT_TRUE(RunHasAttribute(screen, 4, 51, 25, Select));
    EXPECT_TRUE(RunHasAttribute(screen, 4, 77, 3, Select));
    EXPECT_TRUE(RunHasAttribute(screen, 5, 51, 29, Normal));
    EXPECT_EQ(Text(screen, 4, 48, 2), "->");
    EXPECT_TRUE(RunHasAttribute(screen, 4, 48, 2, Title));
    // The marker stands in columns 48 and 49, just left of the box, and must appear on the first
    // item's row alone.
    for (int row = 5; row <= 11; ++row) EXPECT_EQ(Text(screen, row, 48, 2), "  ") << row;
    const Editor& e = *c.editor;
    EXPECT_TRUE(RunHasAttribute(screen, e.row, e.lowColumn, e.width, Select));
    EXPECT_TRUE(RunHasAttribute(screen, e.row, e.highColumn, e.width, Normal));
    // Bytes 18 and 19 hex are the up and down arrows of code page 437.
    EXPECT_EQ(Text(screen, 23, 1, 80),
              "      Press \x18 or \x19 to select then press ENTER or press ESC for main menu"
              "        ");
    EXPECT_EQ(Attribute(screen, 23, 12), Subdued);
    // Columns 13 and 18 are the two arrows, 41 and 45 the first and last letters of ENTER, 56 and
    // 58 those of ESC. Column 12, checked above, is the blank before the first arrow.
    for (int column : {13, 18, 41, 45, 56, 58}) {
        EXPECT_EQ(Attribute(screen, 23, column), Title) << column;
    }
    EXPECT_FALSE(screen.cursor.visible);
    // The position matters even while the cursor is hidden: it is expected to rest at the start of
    // the prompt row.
    EXPECT_EQ(screen.cursor.row, 23);
    EXPECT_EQ(screen.cursor.column, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Both, EditorBoxes,
    ::testing::Values(
        BoxCase{&Price,
                {" Price Menu  ", "Now Setting Minimum Price YES", "Now Setting Maximum Price ---",
                 "Increase Price By $5,000     ", "Increase Price By $25,000    ",
                 "Decrease Price By $5,000     ", "Decrease Price By $25,000    ",
                 "Clear Price From Search      ", "Go Back To Main Menu         "}},
        BoxCase{&SquareFeet,
                {" Square Feet ", "Now Setting Minimum SQFT  YES", "Now Setting Maximum SQFT  ---",
                 "Increase SQFT By 100         ", "Increase SQFT By 1000        ",
                 "Decrease SQFT By 100         ", "Decrease SQFT By 1000        ",
                 "Clear SQFT From Search       ", "Go Back To Main Menu         "}}),
    [](const auto& info) {
        // The cases hold pointers to the two global editors, so comparing addresses is enough to
        // tell them apart.
        return info.param.editor == &Price ? std::string("Price") : std::string("SquareFeet");
    });

struct MoveCase {
    std::vector<Key> keys;
    // The item the marker should be on after the keys.
    int item;
};

class EditorMoves : public RangeEditorTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(EditorMoves, WrapAroundWithOneMarker) {
    const auto run = Run(SquareFeet, GetParam().keys);
    const auto& screen = run.atKeyWaits.back();
    // Goes through all eight rows, not just the expected one, so a marker or highlight that was
    // not removed from an earlier item is caught.
    for (int item = 1; item <= 8; ++item) {
        const int row = item + 3;
        const bool current = item == GetParam().item;
        EXPECT_EQ(Text(screen, row, 48, 2), current ? "->" : "  ") << item;
        EXPECT_TRUE(RunHasAttribute(screen, row, 51, 25, current ? Select : Normal)) << item;
    }
}

// Starting from item 1, Up wraps to 8 and a following Down wraps back to 1; eight Downs make a
// full circle. Letters work in both cases. In the last case T is pressed before each of two Downs,
// and ending on 3 shows that T itself does not move the marker.
INSTANTIATE_TEST_SUITE_P(Keys, EditorMoves,
                         ::testing::Values(MoveCase{{Up}, 8}, MoveCase{{Key::Char('u')}, 8},
                                           MoveCase{{Key::Char('U'), Key::Char('d')}, 1},
                                           MoveCase{{Down, Down, Key::Char('D')}, 4},
                                           MoveCase{std::vector<Key>(8, Down), 1},
                                           MoveCase{{Key::Char('T'), Down, Key::Char('t'), Down},
                                                    3}),
                         [](const auto& info) {
                             return testsupport::KeysName(info.param.keys) + "_To" +
                                    std::to_string(info.param.item);
                         });

TEST_F(RangeEditorTest, TSwitchesThePromptToLetters) {
    const auto run = Run(Price, {Key::Char('t')});
    // Snapshot 4 follows the editor's first key, the 't'.
    const auto& screen = run.atKeyWaits[4];
    EXPECT_EQ(Text(screen, 23, 1, 80),
              "       <U>p or <D>own to select then press ENTER or <B>ack to main menu         ");
    // The letters U, D and B are in columns 9, 17 and 54, and ENTER runs from 44 to 48. The line
    // below samples the brackets around U, the blank before ENTER and the bracket before B, which
    // keep the subdued colour.
    for (int column : {9, 17, 44, 48, 54}) EXPECT_EQ(Attribute(screen, 23, column), Title);
    for (int column : {8, 10, 43, 53}) EXPECT_EQ(Attribute(screen, 23, column), Subdued);
    EXPECT_EQ(screen::State.activeCommandSet, screen::CommandSet::LetterSet);
}

TEST_F(RangeEditorTest, UnknownKeysGetTheMenuTypoMessageAndChangeNothing) {
    // '5' opens the other editor from the main menu but must mean nothing here. The third entry
    // begins with Esc, which on its own leaves the editor; followed by more characters it has to
    // count as one unknown command instead.
    for (const std::vector<Key>& typo :
         {std::vector<Key>{Key::Char('x')}, std::vector<Key>{Key::Char('5')},
          std::vector<Key>{Esc, Key::Char('['), Key::Char('A'), Key::Char('0')}}) {
        std::vector<Key> keys = KeysFor({{RaiseLarge}});
        keys.insert(keys.end(), typo.begin(), typo.end());
        // This key answers "Press any key". It is no command of the editor either, so if it were
        // not swallowed by the message a second one would appear and the blank-row checks would
        // fail.
        keys.push_back(Key::Char('k'));
        // Three Downs and one ENTER make 4 keys, so `before` is 7: the editor just after the
        // raise. The message is expected at snapshot 8 for each typo, even the four-key one, which
        // must therefore be read without a key wait in between.
        const std::size_t before = 3 + KeysFor({{RaiseLarge}}).size();
        const auto run = Run(Price, keys);
        const auto& message = run.atKeyWaits[before + 1];
        EXPECT_EQ(Text(message, 20, 12, 56),
                  "Hmmmm, was that a typo? I didn't recognize that command.");
        EXPECT_EQ(Attribute(message, 20, 12), Title);
        EXPECT_EQ(Text(message, 21, 27, 25), "Press any key to continue");
        EXPECT_TRUE(RunHasAttribute(message, 21, 27, 25, Prompt));
        const auto& after = run.atKeyWaits.back();
        EXPECT_EQ(Text(after, 20, 1, 80), std::string(80, ' '));
        EXPECT_EQ(Text(after, 21, 1, 80), std::string(80, ' '));
        // The comparison with the snapshot taken before the typo covers the panel, the box and the
        // marker together.
        for (int row = 1; row <= 15; ++row) {
            EXPECT_EQ(Text(after, row, 1, 80), Text(run.atKeyWaits[before], row, 1, 80)) << row;
        }
        EXPECT_EQ(criteria::State.criteria.PriceMin, 25000);
        EXPECT_EQ(criteria::State.criteria.PriceMax, 25000);
    }
}

TEST_F(RangeEditorTest, LeavingGivesTheMenuBoxBackAndKeepsTheRange) {
    // Gives 5000 to 50000 and leaves the marker on item 4, from where four Downs in the last way
    // of leaving reach item 8, Go Back.
    const std::vector<Step> steps{{Maximum}, {RaiseLarge, 2}};
    for (const std::vector<Key>& leave :
         {std::vector<Key>{Esc}, std::vector<Key>{Key::Char('B')}, std::vector<Key>{Key::Char('b')},
          std::vector<Key>{Down, Down, Down, Down, Enter}}) {
        std::vector<Key> keys = KeysFor(steps);
        keys.insert(keys.end(), leave.begin(), leave.end());
        const auto run = Run(Price, keys);
        const auto& menu = run.atKeyWaits.back();
        for (int row = 1; row <= 15; ++row) {
            EXPECT_EQ(Text(menu, row, 50, 31),
                      testsupport::MainMenuBox[static_cast<std::size_t>(row - 1)])
                << row;
        }
        // The main menu highlights the whole 29-column row of its current item, here the price
        // range.
        EXPECT_TRUE(RunHasAttribute(menu, 4, 51, 29, Select));
        EXPECT_EQ(Text(menu, 4, 1, 47), "\xB3*(1) Price Range    - $   5000  to  $  50000 \xB3");
        // The editor had the maximum highlighted; on return both fields must be plain again, while
        // the active mark in column 2 keeps its colour.
        EXPECT_TRUE(RunHasAttribute(menu, 4, 25, 7, Normal));
        EXPECT_TRUE(RunHasAttribute(menu, 4, 39, 7, Normal));
        EXPECT_EQ(Attribute(menu, 4, 2), Select);
        // The marker's columns lie outside the box, so drawing the menu box over the editor's
        // would not remove it; it has to be erased separately.
        for (int row = 4; row <= 11; ++row) EXPECT_EQ(Text(menu, row, 48, 2), "  ") << row;
        EXPECT_EQ(Text(menu, 23, 1, 79),
                  "      Press \x18 \x19 to select command, ENTER to use, or ESC for database "
                  "menu      ");
        EXPECT_EQ(criteria::State.criteria.PriceMax, 50000);
        EXPECT_TRUE(criteria::State.criteria.ActiveFlags[1]);
    }
}

TEST_F(RangeEditorTest, AVisitStartsOnTheMinimumWhateverTheLastOneLeft) {
    // The first visit ends with the maximum being set, the marker on item 4 and the range at 100
    // to 1000. 'B' returns to the main menu and '5' opens the editor again, which must start
    // afresh on the minimum yet keep the range.
    std::vector<Key> keys = KeysFor({{Maximum}, {RaiseLarge}});
    keys.push_back(Key::Char('B'));
    keys.push_back(Key::Char('5'));
    const auto run = Run(SquareFeet, keys);
    const auto& screen = run.atKeyWaits.back();
    EXPECT_EQ(Text(screen, 4, 77, 3), "YES");
    EXPECT_EQ(Text(screen, 4, 48, 2), "->");
    EXPECT_TRUE(RunHasAttribute(screen, 8, 24, 5, Select));
    EXPECT_EQ(Text(screen, 8, 24, 14), "  100 to  1000");
}

// Under long runs of commands, each range keeps its rule after every one of them: cleared and
// inactive, or active with floor <= min <= max <= ceiling, both multiples of the small step.
struct RangeRule {
    const Editor* editor;
    // Runs the editor directly, without the main menu in front of it.
    void (*run)();
    // The small step, which also serves as the floor of the range.
    std::int32_t step;
    // The highest value a bound may ever have. For square feet it lies above raiseLimit, since a
    // large raise from 11900 is still allowed and gives 12900.
    std::int32_t ceiling;
    std::int32_t raiseLimit;  // raises stop at this bound or above it
};

// Returns an empty string if the rule holds, otherwise what is wrong with the range. It reads the
// global search items and changes nothing, so it can be called while the editor is running.
std::string RuleBroken(const RangeRule& rule) {
    const auto& c = criteria::State.criteria;
    const Editor& e = *rule.editor;
    const std::int32_t min = e.min(), max = e.max();
    if (c.ShownValues[e.lowSlot] != std::to_string(min) ||
        c.ShownValues[e.highSlot] != std::to_string(max)) {
        return "shown values differ from the bounds";
    }
    // Once the flags are known to agree, the checks below need to look at just one of them.
    if (c.ActiveFlags[e.lowSlot] != c.ActiveFlags[e.highSlot]) return "flags differ";
    // Cleared means both bounds are zero. A zero minimum with a maximum above it goes on to the
    // range check and fails there, being below the step.
    if (min == 0 && max == 0) {
        return c.ActiveFlags[e.lowSlot] ? "cleared but active" : "";
    }
    if (!c.ActiveFlags[e.lowSlot]) return "set but inactive";
    if (min < rule.step || min > max || max > rule.ceiling) {
        return "out of range: " + std::to_string(min) + " to " + std::to_string(max);
    }
    if (min % rule.step != 0 || max % rule.step != 0) return "not a multiple of the step";
    return "";
}

// Moves to a random item other than "Go Back" and presses ENTER a random number of times; the
// raises come most often and long runs of them reach both limits. "B" at the end.
std::vector<Key> RandomCommands(unsigned seed) {
    // Raises fill four of the nine entries. GoBack is missing because ENTER on it would end the
    // visit with most of the keys still unread; the marker may still pass over it.
    constexpr int Items[] = {Minimum,    Maximum,    RaiseSmall, RaiseLarge, RaiseSmall,
                             RaiseLarge, LowerSmall, LowerLarge, Clear};
    // The standard fixes the output of mt19937 for a given seed, and the plain remainders below
    // avoid the library's distributions, whose results may differ between implementations. A
    // failing seed therefore gives the same keys again.
    std::mt19937 random(seed);
    std::vector<Key> keys;
    int current = 1;
    for (int round = 0; round < 300; ++round) {
        const int target = Items[random() % std::size(Items)];
        // A random walk, so both directions and both wraps get used. `current` has to follow the
        // editor's marker exactly, Up from 1 going to 8 and Down from 8 to 1, or the ENTERs would
        // land on another item than the one chosen.
        while (current != target) {
            const bool up = random() % 2 == 0;
            keys.push_back(up ? Up : Down);
            current = up ? (current == 1 ? 8 : current - 1) : current % 8 + 1;
        }
        const bool longRun = random() % 3 == 0;
        // About one run in three is long, with 1 to 450 presses; the others have 1 to 3. A long
        // run can exceed the 397 large raises that take a price from zero to 9925000.
        const int times = 1 + static_cast<int>(random() % (longRun ? 450 : 3));
        keys.insert(keys.end(), static_cast<std::size_t>(times), Enter);
    }
    // Leaves the editor, so that the call which runs it returns.
    keys.push_back(Key::Char('B'));
    return keys;
}

TEST(RangeRules, HoldAfterEveryCommand) {
    // Small step, ceiling and raise limit. For prices the last two coincide at 9950000; for square
    // feet raises stop from 12000 on, but 12900 can be reached.
    const RangeRule rules[] = {{&Price, criteria::RunPriceEditor, 5000, 9950000, 9950000},
                               {&SquareFeet, criteria::RunSquareFeetEditor, 100, 12900, 12000}};
    for (const RangeRule& rule : rules) {
        for (unsigned seed : {1u, 2u, 3u}) {
            // There is no main menu run here to prepare the global state, so the monitor, the
            // screen, the search items and the current menu item are set by hand, afresh for each
            // seed.
            screen::State.monitorKind = screen::Monitor::Color;
            platform::ResetVideo();
            criteria::ResetCriteria();
            criteria::State.currentMainItem = 1;
            std::string firstBreak;
            std::int32_t highest = 0;
            const std::vector<Key> keys = RandomCommands(seed);
            // The check is hooked into the console because a later command, such as Clear, could
            // repair a broken range before the editor returns. The callback holds references to
            // the locals declared above, which outlive the console closed below.
            platform::console::OpenHeadlessConsole({keys.begin(), keys.end()}, [&] {
                const std::string broken = RuleBroken(rule);
                // Keeps the first violation; later ones may be mere consequences of it.
                if (firstBreak.empty()) firstBreak = broken;
                // Following the maximum alone is enough, as the rule keeps the minimum from
                // exceeding it.
                highest = std::max(highest, rule.editor->max());
            });
            rule.run();
            platform::console::CloseConsole();
            EXPECT_EQ(firstBreak, "") << rule.editor->directKey << " seed " << seed;
            // Checks once more after the editor has returned, to cover the state that leaving it
            // produces.
            EXPECT_EQ(RuleBroken(rule), "");
            // The runs are long enough to reach the limit of the raises.
            EXPECT_GE(highest, rule.raiseLimit) << rule.editor->directKey << " seed " << seed;
        }
    }
}

}  // namespace
