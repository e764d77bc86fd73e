// The view menu: the check that there is something to view (with its notice over the main
// screen), the view box with the agent note, and the S/L/Q key loop.
#include "viewer/view_menu.h"

#include <string_view>

#include "criteria/main_menu.h"
#include "criteria/status_panel.h"
#include "screen/box_lines.h"
#include "screen/screen.h"
#include "search/match_list.h"
#include "viewer/long_view.h"
#include "viewer/short_list.h"

namespace viewer {
namespace {

constexpr std::string_view ViewMenuTitle = "  View Menu  ";

// Rows 16 to 21 of the notice, each from column 1 in colour 7 on 0 (row 16 in SelectBar).
constexpr std::array<std::string_view, 6> NothingToViewLines{
    "You must run a <S>earch before viewing.  If you did run a search, keep reading.",
    "You have been too specific  setting your search items.  No home in the database",
    "matches all of the search items  you have set.  Try ADJUSTING your search items",
    "For example start with just the Bedroom search item.  Set it to 3 and <S>earch.",
    "If 50 homes match,  then maybe set the Baths to 2.5, & <S>earch again to reduce",
    "the # of matches. ",
};

// Rows 12 to 14 from column 4, in PromptBar; shown once, when the menu is entered.
constexpr std::array<std::string_view, 3> AgentNote{
    "Please call one of the agents in the opening screen for more information",
    "about real estate in Oregon, the Kestrova program, or other services. We",
    "would love to hear from you.                                            ",
};
static_assert(AgentNote[2].size() == 72);

// The prompt of row 10: texts from their columns, the command letters in TitleText.
struct PromptPiece {
    int column;
    std::string_view text;
    bool commandLetter;
};
constexpr std::array<PromptPiece, 7> MenuPrompt{{
    {26, "Press <", false},
    {33, "S", true},
    {34, ">hort <", false},
    {41, "L", true},
    {42, ">ong or <", false},
    {51, "Q", true},
    {52, ">uit", false},
}};

constexpr std::string_view TypoMessage =
    "Was that a typo? You must press S,L, or Q. Press any key to continue.";

void PlainColour() { screen::SetColour(7, 0); }

// The nothing-to-view notice over the main screen, a key, and the rows blanked again.
void ShowNothingToViewNotice() {
    using namespace screen;
    SelectBar();
    WriteAt(16, 1, NothingToViewLines[0]);
    PlainColour();
    for (int row = 17; row <= 21; ++row) WriteAt(row, 1, NothingToViewLines[row - 16]);
    SelectBar();
    WriteAt(21, 19, "Watch the HOMES MATCHING ALL = ");
    PlainColour();
    WriteAt(21, 51, "total for homes you can view.");
    SetColour(30, 0);
    HideCursorAt(22, 29);
    WriteAt(22, 29, "Press Any Key To Continue");
    PlainColour();
    WaitForKey();
    for (int row = 16; row <= 21; ++row) WriteBlanks(row, 1, 79);
    WriteBlanks(22, 29, 25);
}

// True when the last search found a home; otherwise the notice has been shown.
bool ViewPermitted() {
    if (search::MatchListLength() >= 1) return true;
    ShowNothingToViewNotice();
    return false;
}

void DrawAgentNote() {
    screen::PromptBar();
    for (int line = 0; line < 3; ++line) screen::WriteAt(12 + line, 4, AgentNote[line]);
    screen::NormalText();
}

void WriteMenuPrompt() {
    for (const PromptPiece& piece : MenuPrompt) {
        piece.commandLetter ? screen::TitleText() : screen::SubduedText();
        screen::WriteAt(10, piece.column, piece.text);
    }
    screen::NormalText();
    screen::HideCursorAt(10, 1);
}

void ShowMenuTypo() {
    screen::AccentText();
    screen::WriteAt(23, 6, TypoMessage);
    screen::NormalText();
    screen::HideCursorAt(23, 1);
    screen::WaitForKey();
    screen::WriteBlanks(23, 1, 79);
}

// Back to the main menu: the whole main screen, then the marks and values of the active items.
void ReturnToMainScreen() {
    screen::ClearScreen();
    criteria::RedrawMainScreen();
    criteria::RedrawActiveMarks();
}

}  // namespace

const std::array<std::string, ViewBoxLineCount + 1> ViewBoxLines{
    "",
    screen::TabbedBoxTop(31, ViewMenuTitle, 32),
    screen::TabbedBoxTitle(31, ViewMenuTitle, 32),
    screen::TabbedBoxUnderTitle(31, ViewMenuTitle, 32),
    screen::BoxRow(
        " <S> View Short: 1 Line Of Information. Price,Address,Beds,Baths,Squar Feet   "),
    screen::BoxRow(std::string(78, ' ')),
    screen::BoxRow(
        " <L> View Long : 2 Screens of information on each home. Toggle between the 2. "),
    screen::BoxRow(std::string(78, ' ')),
    screen::BoxRow(" <Q>uit back to the main menu.                         " +
                   std::string(23, ' ')),
    screen::BoxBottom(78),
};

void DrawViewBox() {
    screen::SelectBar();
    for (int row = 1; row <= ViewBoxLineCount; ++row) screen::WriteAt(row, 1, ViewBoxLines[row]);
    screen::NormalText();
}

void ShowViewMenu() {
    using namespace screen;
    if (!ViewPermitted()) return;
    ClearScreen();
    DrawViewBox();
    DrawAgentNote();
    bool done = false;
    while (!done) {
        WriteMenuPrompt();
        WaitForKey();
        if (IsLetter(LastKey, 'S')) {
            ShowShortList();
        } else if (IsLetter(LastKey, 'L')) {
            ShowLongView();
        } else if (IsLetter(LastKey, 'Q') || LastKey == EscKey) {
            ReturnToMainScreen();
            done = true;
        } else {
            ShowMenuTypo();
        }
    }
}

}  // namespace viewer
