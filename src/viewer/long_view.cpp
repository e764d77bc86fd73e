// The long view's main loop over the matched homes, its command cycle and go-to mode, each a
// table of keys and actions, and the two command lines in both wordings.
#include "viewer/long_view.h"

#include <span>
#include <string>
#include <string_view>

#include "criteria/status_panel.h"
#include "screen/clock.h"
#include "screen/screen.h"
#include "search/match_list.h"
#include "viewer/long_view_pages.h"
#include "viewer/view_menu.h"
#include "viewer/view_support.h"

namespace viewer {
namespace {

using screen::Key;

// The prompt lines of row 23, their keys marked for screen::WritePrompt.
constexpr std::string_view ArrowCommandLine =
    "{\x19} next Home t<O>ggle Screens <R>elist <G>oto # <S>ave {\x18} back up <P>rint {ESC}   ";
constexpr std::string_view LetterCommandLine =
    "<N>ext Home t<O>ggle Screens <R>elist <G>oto # <S>ave <B>ack up <P>rint <Q>uit";
// Equal widths let one wording be written straight over the other, as ToggleWording does, without
// blanking the row.
static_assert(screen::PromptWidth(ArrowCommandLine) == 78 &&
              screen::PromptWidth(LetterCommandLine) == 78);

constexpr std::string_view ArrowGoToLine = "Press {\x19} or {\x18} <ENTER> to view  <ESC>  ";
constexpr std::string_view LetterGoToLine = "Press <U>p <D>own <ENTER>view <A>bort";
static_assert(screen::PromptWidth(ArrowGoToLine) == 37 &&
              screen::PromptWidth(LetterGoToLine) == 37);

// The three messages of the command cycle are 78 characters long too, padded inside, so
// ShowMessage covers the whole command line with them; a shorter text would leave the line's tail
// showing.
constexpr std::string_view AllDisplayedMessage =
    "All homes have been displayed for this Search.       Press Any Key To Continue";
constexpr std::string_view FirstHomeMessage =
    "You are already displaying the first home.           Press Any Key To Continue";
constexpr std::string_view InvalidKeyMessage =
    "Sorry you must press N, T, R, G, S, B, P, or Q.      Press Any Key to Continue";
constexpr std::string_view EndOfHomesMessage =
    "End of homes found in search                      press any key to continue";
constexpr std::string_view FirstFoundMessage =
    "First home found in search                        press any key to continue";
constexpr std::string_view InvalidGoToKeyMessage =
    "Sorry you must press U, D, ENTER, A or ESC  Press Any Key to Continue";

// What the key actions tell the loops. ShowHome acts on the flags once commandDone has ended the
// command cycle: `stay` keeps the number, `back` lowers it by one, and with neither it goes up by
// one. longDone ends the view itself.
struct LongViewState {
    int number = 1;  // position in the match list
    int page = 1;
    bool longDone = false;
    bool commandDone = false;
    bool stay = false;
    bool back = false;
    // Kept until the next ShowHome, which clears the screen just before drawing and then resets
    // it.
    bool clearFirst = false;
    // Go-to mode: the target and the number shown before it began.
    int target = 0;
    int savedNumber = 0;
    bool goToDone = false;
};

using Action = void (*)(LongViewState&);

// A key of a table: its letter in either case (0: none) and another key that does the same.
struct KeyAction {
    char letter;
    Key otherKey;  // none: only the letter
    Action action;
};

// An empty half of an entry is skipped, so {'O', {}, ...} cannot match a key that is none, nor {0,
// Key::Enter, ...} a letter.
bool Matches(const KeyAction& entry, Key key) {
    if (entry.letter != 0 && key.IsLetter(entry.letter)) return true;
    return !entry.otherKey.IsNone() && key == entry.otherKey;
}

// Runs the action of the key's table entry; false when the table has none for it.
bool Dispatch(std::span<const KeyAction> table, LongViewState& state) {
    for (const KeyAction& entry : table) {
        if (!Matches(entry, screen::State.lastKey)) continue;
        entry.action(state);
        // The search stops at the first match. An action may itself wait for a key, go-to mode for
        // many, so searching on afterwards could run a second action for a later key.
        return true;
    }
    return false;
}

std::string_view InCommandSet(std::string_view arrows, std::string_view letters) {
    return screen::State.activeCommandSet == screen::CommandSet::ArrowSet ? arrows : letters;
}

void WriteLine(std::string_view line) { screen::WritePrompt(screen::PromptRow, 1, line); }

void WriteGoToLine() {
    // Blanked first because the go-to line is 37 wide and the command line or message it replaces
    // is wider.
    screen::WriteBlanks(screen::PromptRow, 1, 79);
    WriteLine(InCommandSet(ArrowGoToLine, LetterGoToLine));
}

void WriteHomeNumber(int number) {
    // Five columns, right-aligned, so stepping from 1000 to 999 leaves no old digit behind.
    screen::WriteAt(22, 45, criteria::RightIn(std::to_string(number), 5), screen::Role::Select);
}

void WriteHomeNumberLine(int number) {
    screen::WriteAt(22, 31, "Home Number - ", screen::Role::Normal);
    WriteHomeNumber(number);
}

// A message on row 23 acknowledged with a key; `redraw` writes the line that comes back.
void ShowMessage(std::string_view message, void (*redraw)()) {
    screen::WriteAt(screen::PromptRow, 1, message, screen::Role::Select);
    screen::HideCursorAt(22, 1);
    screen::WaitForKey();
    redraw();
}

void BlankAndWriteCommandLine() {
    screen::WriteBlanks(screen::PromptRow, 1, 79);
    WriteLongViewCommandLine();
}

void ShowCycleMessage(std::string_view message) { ShowMessage(message, BlankAndWriteCommandLine); }
void ShowGoToMessage(std::string_view message) { ShowMessage(message, WriteGoToLine); }

// Go-to mode.

void GoToUp(LongViewState& state) {
    if (search::MatchListLength() > state.target) {
        WriteHomeNumber(++state.target);
    } else {
        ShowGoToMessage(EndOfHomesMessage);
    }
}

void GoToDown(LongViewState& state) {
    if (state.target > 1) {
        WriteHomeNumber(--state.target);
    } else {
        ShowGoToMessage(FirstFoundMessage);
    }
}

void GoToView(LongViewState& state) {
    // One less than the target, since ShowHome adds one when the cycle ends: target 7 leaves 6
    // here and home 7 is shown next.
    state.number = state.target - 1;
    state.goToDone = true;
    // Go-to mode runs inside the command cycle, so both loops have to end.
    state.commandDone = true;
    screen::WriteBlanks(screen::PromptRow, 1, 79);
}

// commandDone stays false, so the command cycle goes on with the same home; its 78-column line
// covers the shorter go-to line.
void GoToAbort(LongViewState& state) {
    state.number = state.savedNumber;
    state.goToDone = true;
    WriteHomeNumberLine(state.number);
    WriteLongViewCommandLine();
}

void GoToToggleWording(LongViewState&) {
    screen::ToggleCommandSet();
    WriteGoToLine();
}

// U and the down arrow both raise the number, the direction the down arrow also has in
// CommandKeys, where it goes to the next home.
constexpr KeyAction GoToKeys[] = {
    {'U', Key::Down, GoToUp},   {'D', Key::Up, GoToDown},     {0, Key::Enter, GoToView},
    {'A', Key::Esc, GoToAbort}, {'T', {}, GoToToggleWording},
};

void RunGoToMode(LongViewState& state) {
    WriteHomeNumber(state.number);
    state.target = state.number;
    state.savedNumber = state.number;
    state.goToDone = false;
    WriteGoToLine();
    while (!state.goToDone) {
        screen::HideCursorAt(23, 1);
        screen::WaitForKey();
        if (!Dispatch(GoToKeys, state)) ShowGoToMessage(InvalidGoToKeyMessage);
    }
}

// The command cycle.

void Quit(LongViewState& state) {
    screen::PlaceClock(screen::NamedScreen::Off);
    state.longDone = true;
    state.commandDone = true;
    screen::ClearScreen();
}

void NextHome(LongViewState& state) {
    if (search::MatchListLength() > state.number) {
        // Ending the cycle is enough: with neither `stay` nor `back` set, ShowHome moves on by
        // one.
        state.commandDone = true;
    } else {
        ShowCycleMessage(AllDisplayedMessage);
    }
}

// Brings the same home up again on its other page; the page chosen then remains for the homes that
// follow.
void OtherPage(LongViewState& state) {
    state.page = state.page == 1 ? 2 : 1;
    state.commandDone = true;
    state.stay = true;
    state.clearFirst = true;
}

void PreviousHome(LongViewState& state) {
    if (state.number > 1) {
        state.commandDone = true;
        state.back = true;
    } else {
        ShowCycleMessage(FirstHomeMessage);
    }
}

void Relist(LongViewState& state) {
    // ShowHome adds one, so the list starts again at home 1.
    state.number = 0;
    state.commandDone = true;
}

void Save(LongViewState&) {
    // With no handler set the key does nothing, without a message, and the cycle waits for the
    // next one.
    if (State.homeKeeping.saveHome) State.homeKeeping.saveHome();
}
void Print(LongViewState&) {
    if (State.homeKeeping.printHome) State.homeKeeping.printHome();
}

void ToggleWording(LongViewState&) {
    screen::ToggleCommandSet();
    WriteLongViewCommandLine();
}

constexpr KeyAction CommandKeys[] = {
    {'Q', Key::Esc, Quit},    {'N', Key::Down, NextHome},
    {'O', {}, OtherPage},     {'B', Key::Up, PreviousHome},
    {'R', {}, Relist},        {'G', {}, RunGoToMode},
    {'S', {}, Save},          {'P', {}, Print},
    {'T', {}, ToggleWording},
};

void RunCommandCycle(LongViewState& state) {
    WriteHomeNumberLine(state.number);
    WriteLongViewCommandLine();
    // Reset for each pass; `back` and `clearFirst` are reset by ShowHome where it uses them.
    state.commandDone = false;
    state.stay = false;
    screen::PlaceClock(screen::NamedScreen::Long);
    while (!state.commandDone) {
        screen::HideCursorAt(23, 1);
        screen::WaitForKey();
        if (!Dispatch(CommandKeys, state)) ShowCycleMessage(InvalidKeyMessage);
    }
}

void ShowHome(LongViewState& state) {
    // The home is read and its pages built anew on every pass, a page switch included, and before
    // any clearing, so the old page stays up meanwhile.
    State.currentHomePages = BuildLongViewPages(ReadMatchedHome(state.number));
    if (state.clearFirst) {
        screen::ClearScreen();
        state.clearFirst = false;
    }
    DrawLongViewPage(state.page);
    RunCommandCycle(state);
    if (state.stay) return;
    if (state.back) {
        --state.number;
        state.back = false;
    } else {
        ++state.number;
    }
}

}  // namespace

void WriteLongViewCommandLine() {
    WriteLine(InCommandSet(ArrowCommandLine, LetterCommandLine));
    screen::HideCursorAt(screen::PromptRow, 1);
}

void ShowLongView() {
    // Fresh for each call, so the view opens on home 1, page 1.
    LongViewState state;
    screen::ClearScreen();
    while (!state.longDone) ShowHome(state);
    // Quit, the one way out of the loop, has just cleared the screen, so the box has to be drawn
    // again.
    DrawViewBox();
}

}  // namespace viewer
