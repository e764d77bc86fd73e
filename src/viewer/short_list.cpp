// The short list: a screen of up to 19 home lines from row 3, then the prompt on row 23 for the
// next screen, a relist from home 1, or quitting back to the view menu.
#include "viewer/short_list.h"

#include <string>
#include <string_view>

#include "criteria/status_panel.h"
#include "screen/clock.h"
#include "screen/key_prompts.h"
#include "screen/screen.h"
#include "search/match_list.h"
#include "viewer/long_view_pages.h"
#include "viewer/view_menu.h"
#include "viewer/view_support.h"

namespace viewer {
namespace {

using database::HomeField;

constexpr std::string_view Header =
    "   #   Price Street Street Name          City                 Style   Bed SQFT";
static_assert(Header.size() == 78);

// Rows 3 to 21 hold 19 homes, so home 19 is the first to land on the last row and home 20 starts
// again on row 3.
constexpr int FirstListRow = 3;
constexpr int LastListRow = 21;

constexpr std::string_view InvalidKeyText = "          Sorry you must press N, R, or Q. ";
constexpr std::string_view InvalidKeyEnd = "          ";
constexpr std::string_view InvalidKeyMessage =
    screen::Joined<InvalidKeyText, screen::PressAnyKeyCapitalsButTo, InvalidKeyEnd>;

// The prompt of row 23 after the total, from column 30.
constexpr std::string_view ListPrompt = "<N>ext Screen, <R>elist From #1 <Q>uit";
// "Total Homes = " fills columns 1 to 14, which leaves columns 15 to 29 for the number.
constexpr int ListPromptColumn = 30;

// The listing's state for one call.
struct ListState {
    int number = 1;  // position in the match list
    int row = FirstListRow;
    bool listDone = false;
};

void WriteListPrompt() {
    using screen::PromptRow;
    screen::WriteAt(PromptRow, 1, "Total Homes = " + StandaloneNumber(search::MatchListLength()),
                    screen::Role::Normal);
    screen::WritePrompt(PromptRow, ListPromptColumn, ListPrompt);
    screen::HideCursorAt(PromptRow, 1);
}

// Leaves row 23 blank after the key; the loop in RunPrompt then writes the prompt again, since the
// callers return false.
void ShowMessage(std::string_view message) {
    screen::WriteAt(screen::PromptRow, 1, message, screen::Role::Select);
    screen::HideCursorAt(22, 1);
    screen::WaitAnyKey();
    screen::WriteBlanks(screen::PromptRow, 1, 79);
}

// Returns true when the key ends the prompt.
bool ActOnPromptKey(ListState& state, screen::Key key) {
    if (key.IsLetter('Q') || key == screen::Key::Esc) {
        state.listDone = true;
        // One past the end, so the position no longer names a home; listDone is what ends the loop
        // in ShowShortList.
        state.number = search::MatchListLength() + 1;
        return true;
    }
    if (key.IsLetter('N') || key == screen::Key::Down) {
        // At the last home there is no next screen, so the prompt stays up until the user relists
        // or quits.
        if (search::MatchListLength() > state.number) return true;
        ShowMessage(AllDisplayedMessage);
        return false;
    }
    if (key.IsLetter('R')) {
        // Both values sit one step before the start because ListOneHome still advances them after
        // the prompt: 0 becomes home 1 and row 2 becomes row 3.
        state.number = 0;
        state.row = FirstListRow - 1;
        return true;
    }
    ShowMessage(InvalidKeyMessage);
    return false;
}

void RunPrompt(ListState& state) {
    bool promptDone = false;
    while (!promptDone) {
        WriteListPrompt();
        promptDone = ActOnPromptKey(state, screen::WaitForKey());
    }
}

// A new screen is written over the old one without clearing, so a short last screen would
// otherwise keep old homes below it. With 25 homes, home 25 lands on row 8 and rows 9 to 21 are
// blanked; from row 21 nothing is.
void BlankRowsBelow(int row) {
    for (int blankRow = row + 1; blankRow <= LastListRow; ++blankRow) {
        screen::WriteBlanks(blankRow, 1, 79);
    }
}

void ListOneHome(ListState& state) {
    const database::HomeRecord record = ReadMatchedHome(state.number);
    screen::WriteAt(state.row, 1, ShortListLine(state.number, record));
    // Tested before the row, so a last home that also fills row 21 prompts only once.
    if (state.number == search::MatchListLength()) {
        BlankRowsBelow(state.row);
        RunPrompt(state);
    } else if (state.row == LastListRow) {
        RunPrompt(state);
    }
    ++state.number;
    // Wraps from row 21 to row 3, which is how "N" begins the next screen.
    state.row = state.row < LastListRow ? state.row + 1 : FirstListRow;
}

}  // namespace

std::string ShortListLine(int number, const database::HomeRecord& record) {
    // Four places are enough, as the match list holds at most 8000 homes.
    std::string line = criteria::RightIn(std::to_string(number), 4);
    line += ' ';
    line += record.Field(HomeField::price);
    line += ' ';
    line += record.Field(HomeField::streetNumber);
    line += ' ';
    line += DeriveAddressText(record);
    line += ' ';
    line += record.Field(HomeField::city);
    line += ' ';
    line += record.Field(HomeField::styleOfHome);
    line += ' ';
    line += record.Field(HomeField::bedrooms);
    line += ' ';
    line += record.Field(HomeField::squareFeet);
    return line;
}

void ShowShortList() {
    screen::ClearScreen();
    ListState state;
    screen::WriteAt(1, 1, Header, screen::Role::Subdued);
    screen::PlaceClock(screen::NamedScreen::Off);
    while (!state.listDone) ListOneHome(state);
    screen::ClearScreen();
    DrawViewBox();
}

}  // namespace viewer
