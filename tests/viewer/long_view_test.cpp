// The long view's navigation: its key table with the messages at the first and the last home,
// the go-to mode, both wordings of both lines, the clock, and a home missing from the file.
#include "viewer/long_view.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "viewer/view_menu.h"
#include "viewer/viewer_harness.h"

namespace {

using namespace viewertest;

// Both command lines are 78 columns wide. In the arrow wording ESC ends in column 75 and three
// blanks make up the rest. The key cases compare row 23 without its trailing blanks, but the
// colour test further down checks the attributes of those blanks too, so they are part of the
// line.
const std::string ArrowLine =
    "\x19 next Home t<O>ggle Screens <R>elist <G>oto # <S>ave \x18 back up <P>rint ESC   ";
const std::string LetterLine =
    "<N>ext Home t<O>ggle Screens <R>elist <G>oto # <S>ave <B>ack up <P>rint <Q>uit";
// Both go-to lines are 37 columns wide. The arrow wording reaches that with two blanks after the
// closing bracket of ESC in column 35.
const std::string ArrowGoTo = "Press \x19 or \x18 <ENTER> to view  <ESC>  ";
const std::string LetterGoTo = "Press <U>p <D>own <ENTER>view <A>bort";
// The M messages answer keys in the command cycle and the G messages answer keys in go-to mode.
// Within each set the order is the same: end of the list, first home, key not accepted. They are
// compared with the whole of row 23, so a message has to replace the command line completely.
const std::string M1 =
    "All homes have been displayed for this Search.       Press Any Key To Continue";
const std::string M2 =
    "You are already displaying the first home.           Press Any Key To Continue";
const std::string M3 =
    "Sorry you must press N, T, R, G, S, B, P, or Q.      Press Any Key to Continue";
const std::string G1 =
    "End of homes found in search                      press any key to continue";
const std::string G2 =
    "First home found in search                        press any key to continue";
const std::string G3 = "Sorry you must press U, D, ENTER, A or ESC  Press Any Key to Continue";

// Home k: the lettered home with its street name and living room naming it.
std::string NumberedHome(int k) {
    std::string bytes = LetteredHomeBytes();
    char name[32];
    std::snprintf(name, sizeof name, "Street of home %02d   ", k);
    // The text is 15 letters, two digits and three blanks, exactly the 20 bytes it replaces. Equal
    // lengths keep every later field at its offset; a shorter or longer replacement would shift
    // the rest of the record.
    bytes.replace(29, 20, name, 20);
    std::snprintf(name, sizeof name, "Home %02d", k);
    // Seven bytes replace seven, which holds for k up to 99. A third digit would be cut off, and
    // Showing reads two digits anyway.
    bytes.replace(231, 7, name, 7);
    return bytes;
}

// Home k is stored at index k - 1 but is matched as record k + 1: record 2 is home 1 and record 3
// is home 2, which the list {2, 77, 3} near the end of the tests depends on.
std::vector<std::string> NumberedHomes(int count) {
    std::vector<std::string> homes;
    for (int k = 1; k <= count; ++k) homes.push_back(NumberedHome(k));
    return homes;
}

// Which home and page the screen shows: 0 when neither page's title is on row 1.
struct OnView {
    int page = 0;
    int home = 0;
};

// The home is read from the data on the screen, not from the number on row 22, so a test can tell
// a home that was really drawn from a number that merely changed. Only the digits are parsed, and
// std::stoi throws if those columns are blank, so this must not be used on a home that is shown
// blank.
OnView Showing(const platform::ScreenSnapshot& screen) {
    OnView view;
    if (Text(screen, 1, 1, 11) == "Page 1 of 2") {
        view.page = 1;
        // On page 1 the street name starts in column 20, and its 15 letters before the digits put
        // the number in columns 35 and 36. On page 2 "Home 02" starts in column 28, which puts the
        // digits in 33 and 34.
        view.home = std::stoi(Text(screen, 7, 35, 2));
    } else if (Text(screen, 1, 1, 11) == "Page 2 of 2") {
        view.page = 2;
        view.home = std::stoi(Text(screen, 3, 33, 2));
    }
    return view;
}

// Pads on the left to five columns, so 2 becomes four blanks and "2". The number must have at most
// five digits, since the unsigned subtraction would wrap for a longer one.
std::string RightInFive(int number) {
    std::string text = std::to_string(number);
    return std::string(5 - text.size(), ' ') + text;
}

// Takes blanks off the end only, because leading blanks are part of the layout. When nothing but
// blanks is found the result is an empty string.
std::string Trim(std::string text) {
    const auto end = text.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

// One script of keys and the screen expected after its last key. The name becomes part of the
// test's name, so it must be unique within its suite and hold only letters and digits.
struct KeyCase {
    const char* name;
    int homes;
    std::vector<Key> keys;
    int home;           // home on view after the keys
    int page;           // its page
    // Kept apart from home because go-to mode changes the number while the old home stays on view:
    // after N, N, G, D the screen still shows home 3 but the number is 2.
    int number;         // the number at row 22, column 45
    std::string row23;  // what row 23 holds (trailing blanks aside)
    bool letterSet = false;
};

class LongViewKeys : public ::testing::TestWithParam<KeyCase> {
  protected:
    // The command wording is held in the global screen::State, and cases without a T expect the
    // arrow wording from their first screen, so a toggle in one case must not carry over to the
    // next.
    void SetUp() override { ResetViewerState(); }
};

TEST_P(LongViewKeys, MoveTurnAndAnswer) {
    const KeyCase& c = GetParam();
    MatchedDatabase database(NumberedHomes(c.homes), AllRecords(c.homes));
    // What the last key led to is seen at the wait that finds the script at its end.
    const ScreenRun run = RunScreen(viewer::ShowLongView, c.keys);
    // The script must run out while the viewer is still waiting. If a key had closed the viewer,
    // the last snapshot would be the one taken before that key and the checks below would judge
    // the wrong screen.
    ASSERT_TRUE(run.ranOut);
    const platform::ScreenSnapshot& screen = run.atKeyWaits.back();
    const OnView view = Showing(screen);
    EXPECT_EQ(view.home, c.home);
    EXPECT_EQ(view.page, c.page);
    EXPECT_EQ(Text(screen, 22, 31, 14), "Home Number - ");
    EXPECT_EQ(Text(screen, 22, 45, 5), RightInFive(c.number));
    EXPECT_TRUE(RunHasAttribute(screen, 22, 45, 5, Select));
    EXPECT_EQ(Trimmed(screen, 23), Trim(c.row23));
    EXPECT_EQ(screen::State.activeCommandSet,
              c.letterSet ? screen::CommandSet::LetterSet : screen::CommandSet::ArrowSet);
}

// With three homes, N, N, N goes 1, 2, 3 and then stays at 3 with M1. A message uses up the key
// that dismisses it: the x after M1 brings back the command line instead of M3. Moving and
// relisting keep the page, so N, N, O, R ends on page 2 of home 1.
INSTANTIATE_TEST_SUITE_P(
    CommandCycle, LongViewKeys,
    ::testing::Values(
        KeyCase{"FirstHomePageOne", 3, {}, 1, 1, 1, ArrowLine},
        KeyCase{"NextHome", 3, {Key::Char('N')}, 2, 1, 2, ArrowLine},
        KeyCase{"NextHomeLowerCase", 3, {Key::Char('n')}, 2, 1, 2, ArrowLine},
        KeyCase{"NextHomeDownArrow", 3, {Down}, 2, 1, 2, ArrowLine},
        KeyCase{
            "NextAtTheLastHome", 3, {Key::Char('N'), Key::Char('N'), Key::Char('N')}, 3, 1, 3, M1},
        KeyCase{"MessageGoneAfterAKey",
                3,
                {Key::Char('N'), Key::Char('N'), Key::Char('N'), Key::Char('x')},
                3,
                1,
                3,
                ArrowLine},
        KeyCase{"NextWithOneHome", 1, {Key::Char('N')}, 1, 1, 1, M1},
        KeyCase{"BackAtTheFirstHome", 3, {Key::Char('B')}, 1, 1, 1, M2},
        KeyCase{"BackWithOneHome", 1, {Key::Char('b')}, 1, 1, 1, M2},
        KeyCase{
            "BackHome", 3, {Key::Char('N'), Key::Char('N'), Key::Char('B')}, 2, 1, 2, ArrowLine},
        KeyCase{"BackUpArrow", 3, {Key::Char('N'), Up}, 1, 1, 1, ArrowLine},
        KeyCase{"OtherPage", 3, {Key::Char('O')}, 1, 2, 1, ArrowLine},
        KeyCase{"OtherPageTwice", 3, {Key::Char('O'), Key::Char('o')}, 1, 1, 1, ArrowLine},
        KeyCase{"PageKeptMovingOn", 3, {Key::Char('O'), Key::Char('N')}, 2, 2, 2, ArrowLine},
        KeyCase{"PageKeptMovingBack",
                3,
                {Key::Char('N'), Key::Char('O'), Key::Char('B')},
                1,
                2,
                1,
                ArrowLine},
        KeyCase{"RelistKeepsThePage",
                3,
                {Key::Char('N'), Key::Char('N'), Key::Char('O'), Key::Char('R')},
                1,
                2,
                1,
                ArrowLine},
        KeyCase{"RelistWithOneHome", 1, {Key::Char('r')}, 1, 1, 1, ArrowLine},
        KeyCase{"OtherKey", 3, {Key::Char('x')}, 1, 1, 1, M3},
        KeyCase{"LeftArrow", 3, {Left}, 1, 1, 1, M3},
        KeyCase{"RightArrow", 3, {Right}, 1, 1, 1, M3},
        KeyCase{"EscapeSequenceBlank", 3, {Key::Char(' ')}, 1, 1, 1, M3},
        KeyCase{"EnterOutsideGoTo", 3, {Enter}, 1, 1, 1, M3},
        KeyCase{"ToggleWording", 3, {Key::Char('T')}, 1, 1, 1, LetterLine, true},
        KeyCase{"ToggleWordingTwice", 3, {Key::Char('T'), Key::Char('t')}, 1, 1, 1, ArrowLine},
        KeyCase{"WordingKeptOnTheNextHome",
                3,
                {Key::Char('T'), Key::Char('N')},
                2,
                1,
                2,
                LetterLine,
                true},
        KeyCase{"WordingAfterAMessage",
                3,
                {Key::Char('T'), Key::Char('x'), Key::Char('y')},
                1,
                1,
                1,
                LetterLine,
                true}),
    [](const auto& info) { return std::string(info.param.name); });

// The letters and arrows run opposite ways here: U and the down arrow raise the number, D and the
// up arrow lower it. After G, U, A, N the home is 2, not 3, because aborting restores the number
// to 1 first. In EscAborts, if 1, 2 and 3 were each taken as commands, 1 would bring M3, 2 would
// dismiss it and 3 would bring it back, so the plain command line expected at the end rules that
// out.
INSTANTIATE_TEST_SUITE_P(
    GoToMode, LongViewKeys,
    ::testing::Values(
        KeyCase{"GoToLine", 3, {Key::Char('G')}, 1, 1, 1, ArrowGoTo},
        KeyCase{"GoToLineLetters", 3, {Key::Char('T'), Key::Char('g')}, 1, 1, 1, LetterGoTo, true},
        KeyCase{"UpCountsUp", 3, {Key::Char('G'), Key::Char('U')}, 1, 1, 2, ArrowGoTo},
        KeyCase{"DownArrowCountsUp", 3, {Key::Char('G'), Down}, 1, 1, 2, ArrowGoTo},
        KeyCase{"DownCountsDown",
                3,
                {Key::Char('N'), Key::Char('N'), Key::Char('G'), Key::Char('d')},
                3,
                1,
                2,
                ArrowGoTo},
        KeyCase{"UpArrowCountsDown",
                3,
                {Key::Char('N'), Key::Char('N'), Key::Char('G'), Up},
                3,
                1,
                2,
                ArrowGoTo},
        KeyCase{"UpAtTheLastHome",
                3,
                {Key::Char('N'), Key::Char('N'), Key::Char('G'), Key::Char('U')},
                3,
                1,
                3,
                G1},
        KeyCase{"DownAtTheFirstHome", 3, {Key::Char('G'), Key::Char('D')}, 1, 1, 1, G2},
        KeyCase{"GoToMessageGoneAfterAKey",
                3,
                {Key::Char('G'), Key::Char('D'), Key::Char('x')},
                1,
                1,
                1,
                ArrowGoTo},
        KeyCase{"OtherGoToKey", 3, {Key::Char('G'), Key::Char('N')}, 1, 1, 1, G3},
        KeyCase{"LeftArrowInGoTo", 3, {Key::Char('G'), Left}, 1, 1, 1, G3},
        KeyCase{"EnterShowsTheTarget",
                3,
                {Key::Char('G'), Key::Char('U'), Key::Char('U'), Enter},
                3,
                1,
                3,
                ArrowLine},
        KeyCase{"EnterKeepsThePage",
                3,
                {Key::Char('O'), Key::Char('G'), Key::Char('U'), Enter},
                2,
                2,
                2,
                ArrowLine},
        KeyCase{
            "EnterWithoutMoving", 3, {Key::Char('N'), Key::Char('G'), Enter}, 2, 1, 2, ArrowLine},
        KeyCase{"AbortPutsTheNumberBack",
                3,
                {Key::Char('G'), Key::Char('U'), Key::Char('U'), Key::Char('A')},
                1,
                1,
                1,
                ArrowLine},
        KeyCase{"AbortKeepsTheCycleGoing",
                3,
                {Key::Char('G'), Key::Char('U'), Key::Char('a'), Key::Char('N')},
                2,
                1,
                2,
                ArrowLine},
        KeyCase{
            "EscAborts",
            3,
            {Key::Char('G'), Key::Char('U'), Esc, Key::Char('1'), Key::Char('2'), Key::Char('3')},
            1,
            1,
            1,
            ArrowLine},
        KeyCase{"ToggleInGoTo", 3, {Key::Char('G'), Key::Char('T')}, 1, 1, 1, LetterGoTo, true},
        KeyCase{"ToggledGoToThenAbort",
                3,
                {Key::Char('G'), Key::Char('t'), Key::Char('A')},
                1,
                1,
                1,
                LetterLine,
                true}),
    [](const auto& info) { return std::string(info.param.name); });

// A search that found 9000 homes lists the first 8000: the long view goes up to home 8000 and
// there says all are displayed, as at the last home of a shorter list; go-to stops at 8000 too.
TEST(LongViewPastTheList, MoreThan8000HomesFoundEndAtHome8000) {
    ResetViewerState();
    // One stored home is enough: all 8000 entries of the list point at record 2. The home on view
    // is therefore the same throughout, and only the number on row 22 tells how far the viewer has
    // moved.
    MatchedDatabase database(NumberedHomes(1), std::vector<int>(8000, 2));
    search::State.matchCounts[search::AllItemsEntry] = 9000;
    // G starts at 1 and 7999 presses of U reach 8000. The next U has nowhere to go and brings G1,
    // x dismisses it, Enter shows home 8000, and N there brings M1.
    std::vector<Key> keys{Key::Char('G')};
    keys.insert(keys.end(), 7999, Key::Char('U'));
    keys.insert(keys.end(), {Key::Char('U'), Key::Char('x'), Enter, Key::Char('N')});
    const ScreenRun run = RunScreen(viewer::ShowLongView, keys);
    ASSERT_TRUE(run.ranOut);
    // One wait comes before each key and one more finds the script at its end. This one-to-one
    // relation makes snapshot i the screen after i keys, which the index below relies on.
    ASSERT_EQ(run.atKeyWaits.size(), keys.size() + 1);
    // G and 8000 presses of U make 8001 keys, so this is the screen right after the press that
    // went past the end.
    const platform::ScreenSnapshot& lastUp = run.atKeyWaits.at(8001);
    EXPECT_EQ(Text(lastUp, 22, 45, 5), " 8000");
    EXPECT_EQ(Trimmed(lastUp, 23), Trim(G1));
    const platform::ScreenSnapshot& atTheEnd = run.atKeyWaits.back();
    EXPECT_EQ(Text(atTheEnd, 1, 1, 11), "Page 1 of 2");
    EXPECT_EQ(Text(atTheEnd, 22, 45, 5), " 8000");
    EXPECT_EQ(Trimmed(atTheEnd, 23), Trim(M1));
}

// The columns of row 23 in TitleText, for each line and wording.
std::vector<int> TitleColumns(const platform::ScreenSnapshot& screen) {
    std::vector<int> columns;
    // Goes through all 80 columns, not just the text, so a stray highlight to the right of a
    // shorter line also shows up in the result.
    for (int column = 1; column <= 80; ++column) {
        if (Attribute(screen, 23, column) == Title) columns.push_back(column);
    }
    return columns;
}

TEST(LongViewLines, CommandLettersStandOutInBothWordings) {
    const struct {
        const char* name;
        std::vector<Key> keys;
        int lineLength;
        // The columns can be checked against the strings at the top. In the letter line N is the
        // second character and the O of t<O>ggle the fifteenth; in the arrow line ESC fills 73 to
        // 75, and in its go-to line ENTER fills 15 to 19.
        std::vector<int> titleColumns;
    } cases[] = {
        {"ArrowCommands", {}, 78, {1, 15, 31, 40, 49, 55, 66, 73, 74, 75}},
        {"LetterCommands", {Key::Char('T')}, 78, {2, 15, 31, 40, 49, 56, 66, 74}},
        {"ArrowGoTo", {Key::Char('G')}, 37, {7, 12, 15, 16, 17, 18, 19, 32, 33, 34}},
        {"LetterGoTo", {Key::Char('T'), Key::Char('G')}, 37, {8, 13, 20, 21, 22, 23, 24, 32}},
    };
    for (const auto& c : cases) {
        // This test has no fixture, and two of its cases toggle the wording, so the state is reset
        // for each case.
        ResetViewerState();
        MatchedDatabase database(NumberedHomes(2), AllRecords(2));
        const ScreenRun run = RunScreen(viewer::ShowLongView, c.keys);
        const platform::ScreenSnapshot& screen = run.atKeyWaits.back();
        EXPECT_EQ(TitleColumns(screen), c.titleColumns) << c.name;
        // The blanks inside and after the text count as well, so the whole width of the line has
        // to be drawn in one of these two attributes.
        for (int column = 1; column <= c.lineLength; ++column) {
            const std::uint8_t attribute = Attribute(screen, 23, column);
            EXPECT_TRUE(attribute == Title || attribute == Subdued) << c.name << " " << column;
        }
        EXPECT_FALSE(screen.cursor.visible);
    }
}

class LongView : public ::testing::Test {
  protected:
    void SetUp() override { ResetViewerState(); }
};

TEST_F(LongView, ClockStandsOnRowOneFromColumn69) {
    MatchedDatabase database(NumberedHomes(2), AllRecords(2));
    const ScreenRun run = RunScreen(viewer::ShowLongView, {Key::Char('O'), Key::Char('z')});
    // The first wait shows page 1 and the second, after O, shows page 2, so the clock has to
    // survive the clearing between pages. The braces copy both snapshots into a list that lives as
    // long as the loop.
    for (const platform::ScreenSnapshot& screen : {run.atKeyWaits[0], run.atKeyWaits[1]}) {
        EXPECT_EQ(Text(screen, 1, 69, 10), "10:30:01am");
        EXPECT_TRUE(RunHasAttribute(screen, 1, 69, 10, 0x04));
    }
}

TEST_F(LongView, QuitKeysClearTheScreenStopTheClockAndDrawTheViewBox) {
    for (Key key : {Key::Char('Q'), Key::Char('q'), Esc}) {
        ResetViewerState();
        MatchedDatabase database(NumberedHomes(2), AllRecords(2));
        // N comes first so that quitting is tried from a home other than the first.
        const ScreenRun run = RunScreen(viewer::ShowLongView, {Key::Char('N'), key});
        ASSERT_FALSE(run.ranOut);
        EXPECT_EQ(screen::State.screenName, screen::NamedScreen::Off);
        EXPECT_FALSE(screen::ClockInstalled());
        for (int row = 1; row <= 9; ++row) {
            EXPECT_EQ(Row(run.final, row), ViewBoxRows[static_cast<std::size_t>(row - 1)]) << row;
        }
        // The viewer puts back the box alone. The prompt on row 10 belongs to the view menu, which
        // draws it after the viewer returns, so here that row must still be blank.
        for (int row = 10; row <= 25; ++row) EXPECT_TRUE(RowBlank(run.final, row)) << row;
    }
}

TEST_F(LongView, OtherPageIsDrawnOnACleanScreen) {
    MatchedDatabase database(NumberedHomes(2), AllRecords(2));
    const ScreenRun run =
        RunScreen(viewer::ShowLongView, {Key::Char('O'), Key::Char('O'), Key::Char('z')});
    const platform::ScreenSnapshot& page2 = run.atKeyWaits[1];
    // On page 1 the notes stand within these rows, so anything left here would come from a page
    // drawn over the other without clearing.
    for (int row = 15; row <= 21; ++row) EXPECT_TRUE(RowBlank(page2, row)) << row;
    // Page 1's notes are gone; the row 1 title is page 2's.
    EXPECT_EQ(Trimmed(page2, 1).substr(0, 11), "Page 2 of 2");
    const platform::ScreenSnapshot& page1 = run.atKeyWaits[2];
    EXPECT_EQ(Trimmed(page1, 20), "Notes: " + Letters('i', 72));
}

TEST_F(LongView, MovingOverwritesTheLastHomeWithoutClearing) {
    MatchedDatabase database(NumberedHomes(2), AllRecords(2));
    const ScreenRun run =
        RunScreen(viewer::ShowLongView, {Key::Char('O'), Key::Char('N'), Key::Char('z')});
    // Page 2 of home 2 over page 2 of home 1: the rows that page 2 leaves stay blank.
    const platform::ScreenSnapshot& screen = run.atKeyWaits[2];
    EXPECT_EQ(Text(screen, 3, 28, 7), "Home 02");
    for (int row = 15; row <= 21; ++row) EXPECT_TRUE(RowBlank(screen, row)) << row;
}

TEST_F(LongView, HomeBeyondTheEndOfTheFileIsShownBlank) {
    // The file holds records 2 and 3, so the second entry, 77, points past its end while the
    // entries on either side are good.
    MatchedDatabase database(NumberedHomes(2), {2, 77, 3});
    const ScreenRun run =
        RunScreen(viewer::ShowLongView,
                  {Key::Char('N'), Key::Char('O'), Key::Char('O'), Key::Char('N'), Key::Char('z')});
    // The snapshots are read with unchecked indexes up to 4, so the test stops here if the run
    // ended early.
    ASSERT_GE(run.atKeyWaits.size(), 5u);
    const platform::ScreenSnapshot& missing = run.atKeyWaits[1];
    // The title's 11 characters and 57 blanks fill 68 columns, which puts the clock at column 69
    // as on any other home. The labels stay and only the values are blank.
    EXPECT_EQ(Trimmed(missing, 1), "Page 1 of 2" + std::string(57, ' ') + "10:30:01am");
    EXPECT_EQ(Trimmed(missing, 7), "$");
    EXPECT_EQ(Trimmed(missing, 9), "Square Feet        -                Lot Size            -");
    for (int row = 17; row <= 20; ++row) EXPECT_EQ(Trimmed(missing, row), "Notes:") << row;
    // The number counts entries in the list, not records in the file, so the missing home still
    // takes up number 2 and the next one is 3.
    EXPECT_EQ(Text(missing, 22, 45, 5), "    2");
    const platform::ScreenSnapshot& missingPage2 = run.atKeyWaits[2];
    EXPECT_EQ(Trimmed(missingPage2, 3),
              "Living Room Description  -              Master Bed Description   -");
    EXPECT_EQ(Trimmed(missingPage2, 14), "Property Taxes           - $");
    const platform::ScreenSnapshot& after = run.atKeyWaits[4];
    EXPECT_EQ(Showing(after).home, 2);  // the third entry: record 3, home 2 of the file
    EXPECT_EQ(Text(after, 22, 45, 5), "    3");
}

}  // namespace
