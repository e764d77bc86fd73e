// The view menu: the check that there is something to view (with its notice over the main
// screen), the view box with the agent note, and the S/L/Q key loop.
#include "viewer/view_menu.h"

#include <string_view>

#include "criteria/main_menu.h"
#include "criteria/status_panel.h"
#include "screen/box_lines.h"
#include "screen/key_prompts.h"
#include "screen/screen.h"
#include "search/match_list.h"
#include "viewer/long_view.h"
#include "viewer/short_list.h"

namespace viewer {
namespace {

constexpr std::string_view ViewMenuTitle = "  View Menu  ";

// Rows 16 to 21 of the notice, each from column 1 in colour 7 on 0 (row 16 in the Select colour).
constexpr std::array<std::string_view, 6> NothingToViewLines{
    "You must run a <S>earch before viewing.  If you did run a search, keep reading.",
    "You have been too specific  setting your search items.  No home in the database",
    "matches all of the search items  you have set.  Try ADJUSTING your search items",
    "For example start with just the Bedroom search item.  Set it to 3 and <S>earch.",
    "If 50 homes match,  then maybe set the Baths to 2.5, & <S>earch again to reduce",
    "the # of matches. ",
};

// Rows 12 to 14 from column 4, in the Prompt colour; shown once, when the menu is entered.
constexpr std::array<std::string_view, 3> AgentNote{
    "Please call one of the agents in the opening screen for more information",
    "about real estate in Oregon, the Kestrova program, or other services. We",
    "would love to hear from you.                                            ",
};
static_assert(AgentNote[2].size() == 72);

// The prompt of row 10, from column 26.
constexpr int MenuPromptRow = 10;
constexpr int MenuPromptColumn = 26;
constexpr std::string_view MenuPrompt = "Press <S>hort <L>ong or <Q>uit";

constexpr std::string_view TypoText = "Was that a typo? You must press S,L, or Q. ";
constexpr std::string_view FullStop = ".";
constexpr std::string_view TypoMessage = screen::Joined<TypoText, screen::PressAnyKey, FullStop>;

// The nothing-to-view notice over the main screen, a key, and the rows blanked again.
void ShowNothingToViewNotice() {
    screen::WriteAt(16, 1, NothingToViewLines[0], screen::Role::Select);
    for (int row = 17; row <= 21; ++row) screen::WriteAt(row, 1, NothingToViewLines[row - 16]);
    screen::WriteAt(21, 19, "Watch the HOMES MATCHING ALL = ", screen::Role::Select);
    screen::WriteAt(21, 51, "total for homes you can view.");
    screen::SetColour(30, 0);  // blinking yellow on black on both kinds of monitor
    screen::HideCursorAt(22, 29);
    screen::WriteAt(22, 29, screen::PressAnyKeyCapitals);
    screen::UseRole(screen::Role::Normal);
    screen::WaitAnyKey();
    for (int row = 16; row <= 21; ++row) screen::WriteBlanks(row, 1, 79);
    screen::WriteBlanks(22, 29, 25);
}

// True when the last search found a home; otherwise the notice has been shown.
bool ViewPermitted() {
    if (search::MatchListLength() >= 1) return true;
    ShowNothingToViewNotice();
    return false;
}

void DrawAgentNote() {
    for (int line = 0; line < 3; ++line) {
        screen::WriteAt(12 + line, 4, AgentNote[line], screen::Role::Prompt);
    }
}

void WriteMenuPrompt() {
    screen::WritePrompt(MenuPromptRow, MenuPromptColumn, MenuPrompt);
    screen::HideCursorAt(MenuPromptRow, 1);
}

void ShowMenuTypo() {
    using screen::PromptRow;
    screen::WriteAt(PromptRow, 6, TypoMessage, screen::Role::Accent);
    screen::HideCursorAt(PromptRow, 1);
    screen::WaitAnyKey();
    screen::WriteBlanks(PromptRow, 1, 79);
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
    for (int row = 1; row <= ViewBoxLineCount; ++row) {
        screen::WriteAt(row, 1, ViewBoxLines[row], screen::Role::Select);
    }
}

void ShowViewMenu() {
    if (!ViewPermitted()) return;
    screen::ClearScreen();
    DrawViewBox();
    DrawAgentNote();
    bool done = false;
    while (!done) {
        WriteMenuPrompt();
        const screen::Key key = screen::WaitForKey();
        if (key.IsLetter('S')) {
            ShowShortList();
        } else if (key.IsLetter('L')) {
            ShowLongView();
        } else if (key.IsLetter('Q') || key == screen::Key::Esc) {
            ReturnToMainScreen();
            done = true;
        } else {
            ShowMenuTypo();
        }
    }
}

}  // namespace viewer
