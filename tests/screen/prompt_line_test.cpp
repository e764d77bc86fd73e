// Prompt lines written from their marked texts, writes in a colour role, and the typo message:
// the cells and colours they leave in screen memory, and the colour left set after them.
#include <gtest/gtest.h>

#include "platform/terminal/console.h"
#include "platform/terminal/video.h"
#include "screen/screen.h"
#include "support/case_names.h"
#include "support/headless_run.h"
#include "support/screen_colours.h"

namespace {

using screen::Role;
using testsupport::Attribute;
using testsupport::Text;

using testsupport::colours::Normal, testsupport::colours::Subdued, testsupport::colours::Title,
    testsupport::colours::Prompt, testsupport::colours::Select;

// Drives the screen module's writers and compares what they leave in video memory, character by
// character and attribute by attribute. Each test starts from a reset screen with the colour
// monitor selected, writes, then takes a snapshot, or has one taken at the key wait when the text
// is gone by the time the call returns. The parameterised prompt cases run on this same fixture,
// so they share its setup. The monitor kind is global state, which is why it is set before each
// test and unset after it.
class ScreenWrites : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::ResetVideo();
        // The expected colours in these tests are those of a colour monitor; the monochrome test
        // replaces this value in its own body before it writes.
        screen::State.monitorKind = screen::Monitor::Color;
    }
    void TearDown() override { screen::State.monitorKind = screen::Monitor::Unset; }
};

// The attributes of a run of cells as a mask: "k" for TitleText, "." for the text's role, "?"
// for any other.
std::string Mask(const platform::ScreenSnapshot& screen, int row, int column, int width,
                 std::uint8_t textAttribute) {
    std::string mask;
    for (int c = column; c < column + width; ++c) {
        const std::uint8_t attribute = Attribute(screen, row, c);
        // TitleText is tested first, so a case whose text role had that same attribute would show
        // "k" in every cell and tell nothing about its keys.
        mask += attribute == Title ? 'k' : attribute == textAttribute ? '.' : '?';
    }
    return mask;
}

// One prompt and its expected result. textRole goes to the writer while textAttribute is what the
// cells are compared with, so both must stand for the same colour. keys needs one character for
// each character of shown, because both are read over the same width.
struct PromptCase {
    const char* marked;
    Role textRole;
    std::uint8_t textAttribute;
    const char* shown;
    const char* keys;  // the mask of the shown text
};

class PromptLines : public ScreenWrites, public ::testing::WithParamInterface<PromptCase> {};

// The width is taken from the shown text, since marks can vanish: "{ENTER} to use, or {ESC}" is 24
// characters long but fills 20 cells, and PromptWidth must give 20 as well.
TEST_P(PromptLines, ShowTheTextWithItsKeysInTitleText) {
    const PromptCase& c = GetParam();
    constexpr int Row = 20, Column = 3;
    const int width = static_cast<int>(std::string_view(c.shown).size());
    screen::WritePrompt(Row, Column, c.marked, c.textRole);
    const platform::ScreenSnapshot screen = platform::TakeSnapshot();
    EXPECT_EQ(Text(screen, Row, Column, width), c.shown);
    EXPECT_EQ(Mask(screen, Row, Column, width, c.textAttribute), c.keys);
    EXPECT_EQ(screen::PromptWidth(c.marked), std::string_view(c.shown).size());
    // The two cells after the text must still be blank from the reset, which catches a prompt that
    // writes its braces or runs too far.
    EXPECT_EQ(Text(screen, Row, Column + width, 2), "  ");
    EXPECT_EQ(platform::CurrentAttribute(), Normal);
}

// Braces are dropped and all they hold is a key, even an arrow containing "<". Angle brackets stay
// on screen in the text's colour and only the letters between them are keys. A lone "<", an empty
// "<>" and the digit in "<1>" are plain text, so that mask has no "k".
INSTANTIATE_TEST_SUITE_P(
    Marks, PromptLines,
    ::testing::Values(PromptCase{"Press <U>p or <D>own", Role::Subdued, Subdued,
                                 "Press <U>p or <D>own", ".......k.......k...."},
                      PromptCase{"{ENTER} to use, or {ESC}", Role::Subdued, Subdued,
                                 "ENTER to use, or ESC", "kkkkk............kkk"},
                      PromptCase{"<ENTER>view <A>bort", Role::Subdued, Subdued,
                                 "<ENTER>view <A>bort", ".kkkkk.......k....."},
                      PromptCase{"Press {<---}  {--->} <C>lear", Role::Subdued, Subdued,
                                 "Press <---  ---> <C>lear", "......kkkk..kkkk..k....."},
                      PromptCase{"Press {\x18} {\x19} to", Role::Subdued, Subdued,
                                 "Press \x18 \x19 to", "......k.k..."},
                      PromptCase{"a < b <> c <1> d", Role::Subdued, Subdued, "a < b <> c <1> d",
                                 "................"},
                      PromptCase{"pressing <Q>uit or {ESC}", Role::Normal, Normal,
                                 "pressing <Q>uit or ESC", "..........k........kkk"}),
    [](const auto& info) { return testsupport::LettersAndDigits(info.param.marked); });

// From column 1, "<U>p or " fills columns 1 to 8 and ENTER columns 9 to 13, so the cursor belongs
// at 14. The words after the last key are drawn without moving it further.
TEST_F(ScreenWrites, APromptLeavesTheCursorAfterItsLastKey) {
    screen::WritePrompt(23, 1, "<U>p or {ENTER} then more");
    EXPECT_EQ(platform::Cursor().row, 23);
    EXPECT_EQ(platform::Cursor().column, 14);
}

TEST_F(ScreenWrites, AWriteInARoleTakesItsColourThenGoesBackToNormal) {
    // Starting from a colour other than Normal makes the test tell "back to Normal" apart from
    // "back to the colour before": "de" has no role and would come out in Title in the second
    // case.
    screen::UseRole(screen::Role::Title);
    screen::WriteAt(5, 10, "abc", Role::Select);
    screen::WriteAt(5, 13, "de");
    screen::WriteLineAt(6, 1, "fg", Role::Prompt);
    const platform::ScreenSnapshot screen = platform::TakeSnapshot();
    EXPECT_TRUE(testsupport::RunHasAttribute(screen, 5, 10, 3, Select));
    EXPECT_TRUE(testsupport::RunHasAttribute(screen, 5, 13, 2, Normal));
    EXPECT_TRUE(testsupport::RunHasAttribute(screen, 6, 1, 2, Prompt));
    EXPECT_EQ(platform::CurrentAttribute(), Normal);
}

// Column 2 holds the B between its brackets. Its 0x0F is the brackets' 0x07 with the intensity bit
// 0x08 added.
TEST_F(ScreenWrites, AMonochromeMonitorShowsKeysBrightOnGrey) {
    screen::State.monitorKind = screen::Monitor::Mono;
    screen::WritePrompt(23, 1, "<B>ack");
    const platform::ScreenSnapshot screen = platform::TakeSnapshot();
    EXPECT_EQ(Attribute(screen, 23, 1), 0x07);
    EXPECT_EQ(Attribute(screen, 23, 2), 0x0F);
    EXPECT_EQ(Attribute(screen, 23, 3), 0x07);
}

TEST_F(ScreenWrites, TheTypoMessageWaitsForAKeyThenIsBlanked) {
    platform::ScreenSnapshot atKey;
    // The callback runs at the key wait and copies the screen there; once ShowTypoMessage returns,
    // the message is already blanked. The scripted "x" is what ends the wait.
    platform::console::OpenHeadlessConsole({screen::Key::Char('x')},
                                           [&] { atKey = platform::TakeSnapshot(); });
    screen::ShowTypoMessage(20);
    platform::console::CloseConsole();
    EXPECT_EQ(Text(atKey, 20, 12, 56), "Hmmmm, was that a typo? I didn't recognize that command.");
    EXPECT_TRUE(testsupport::RunHasAttribute(atKey, 20, 12, 56, Title));
    EXPECT_EQ(Text(atKey, 21, 27, 25), "Press any key to continue");
    EXPECT_TRUE(testsupport::RunHasAttribute(atKey, 21, 27, 25, Prompt));
    EXPECT_FALSE(atKey.cursor.visible);
    // Taken after the return: both message rows must be blank over all 80 columns.
    const platform::ScreenSnapshot after = platform::TakeSnapshot();
    EXPECT_EQ(testsupport::Row(after, 20), std::string(80, ' '));
    EXPECT_EQ(testsupport::Row(after, 21), std::string(80, ' '));
}

}  // namespace
