// The long view's main loop over the matched homes, its command cycle and go-to mode, each a
// table of keys and actions that say where the view moves next, and the two command lines in
// both wordings.
#include "viewer/long_view.h"

#include <cstddef>
#include <optional>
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

constexpr std::string_view FirstHomeText = "You are already displaying the first home.           ";
constexpr std::string_view InvalidKeyText = "Sorry you must press N, T, R, G, S, B, P, or Q.      ";
constexpr std::string_view EndOfHomesText = "End of homes found in search                      ";
constexpr std::string_view FirstFoundText = "First home found in search                        ";
constexpr std::string_view InvalidGoToKeyText = "Sorry you must press U, D, ENTER, A or ESC  ";

constexpr std::string_view FirstHomeMessage =
    screen::Joined<FirstHomeText, screen::PressAnyKeyCapitals>;
constexpr std::string_view InvalidKeyMessage =
    screen::Joined<InvalidKeyText, screen::PressAnyKeyCapitalsButTo>;
constexpr std::string_view EndOfHomesMessage =
    screen::Joined<EndOfHomesText, screen::PressAnyKeyLowerCase>;
constexpr std::string_view FirstFoundMessage =
    screen::Joined<FirstFoundText, screen::PressAnyKeyLowerCase>;
constexpr std::string_view InvalidGoToKeyMessage =
    screen::Joined<InvalidGoToKeyText, screen::PressAnyKeyCapitalsButTo>;

struct LongViewState {
    int number = 1;  // position in the match list
    int page = 1;
    int target = 0;  // go-to mode: the home number shown for choosing
};

// Where a key of the command cycle takes the view.
enum class Move {
    Stay,          // the same home and page; the cycle waits for the next key
    NextHome,      // the page of the next home
    PreviousHome,  // the page of the home before
    OtherPage,     // the same home's other page, on a cleared screen
    FirstHome,     // the page of home 1
    ChosenHome,    // the page of the home chosen in go-to mode (the state's target)
    Leave,         // back to the view menu
};

// Where a key of go-to mode takes it.
enum class GoToStep {
    Choosing,  // go-to mode waits for the next key
    View,      // the chosen home is shown
    Abort,     // back to the command cycle, on the same home
};

// A key of a table: its letter in either case (0: none), another key that does the same, and
// what it does, which says where it leads.
template <typename Outcome>
struct KeyAction {
    char letter;
    Key otherKey;  // none: only the letter
    Outcome (*action)(LongViewState&);
};

template <typename Outcome>
bool Matches(const KeyAction<Outcome>& entry, Key key) {
    if (entry.letter != 0 && key.IsLetter(entry.letter)) return true;
    return !entry.otherKey.IsNone() && key == entry.otherKey;
}

// Runs the action of the key's table entry and gives where it leads; nothing when the table has
// no entry for the key.
template <typename Outcome, std::size_t Size>
std::optional<Outcome> Dispatch(const KeyAction<Outcome> (&table)[Size], Key key,
                                LongViewState& state) {
    for (const KeyAction<Outcome>& entry : table) {
        if (Matches(entry, key)) return entry.action(state);
    }
    return std::nullopt;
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
    screen::WaitAnyKey();
    redraw();
}

void BlankAndWriteCommandLine() {
    screen::WriteBlanks(screen::PromptRow, 1, 79);
    WriteLongViewCommandLine();
}

void ShowCycleMessage(std::string_view message) { ShowMessage(message, BlankAndWriteCommandLine); }
void ShowGoToMessage(std::string_view message) { ShowMessage(message, WriteGoToLine); }

// Go-to mode.

GoToStep GoToUp(LongViewState& state) {
    if (search::MatchListLength() > state.target) {
        WriteHomeNumber(++state.target);
    } else {
        ShowGoToMessage(EndOfHomesMessage);
    }
    return GoToStep::Choosing;
}

GoToStep GoToDown(LongViewState& state) {
    if (state.target > 1) {
        WriteHomeNumber(--state.target);
    } else {
        ShowGoToMessage(FirstFoundMessage);
    }
    return GoToStep::Choosing;
}

GoToStep GoToView(LongViewState&) {
    screen::WriteBlanks(screen::PromptRow, 1, 79);
    return GoToStep::View;
}

GoToStep GoToAbort(LongViewState& state) {
    WriteHomeNumberLine(state.number);
    WriteLongViewCommandLine();
    return GoToStep::Abort;
}

GoToStep GoToToggleWording(LongViewState&) {
    screen::ToggleCommandSet();
    WriteGoToLine();
    return GoToStep::Choosing;
}

constexpr KeyAction<GoToStep> GoToKeys[] = {
    {'U', Key::Down, GoToUp},   {'D', Key::Up, GoToDown},     {0, Key::Enter, GoToView},
    {'A', Key::Esc, GoToAbort}, {'T', {}, GoToToggleWording},
};

// Go-to mode, from the command cycle: the home to show, or none (aborted).
Move RunGoToMode(LongViewState& state) {
    WriteHomeNumber(state.number);
    state.target = state.number;
    WriteGoToLine();
    for (;;) {
        screen::HideCursorAt(23, 1);
        const std::optional<GoToStep> step = Dispatch(GoToKeys, screen::WaitForKey(), state);
        if (!step) {
            ShowGoToMessage(InvalidGoToKeyMessage);
        } else if (*step != GoToStep::Choosing) {
            return *step == GoToStep::View ? Move::ChosenHome : Move::Stay;
        }
    }
}

// The command cycle.

Move Quit(LongViewState&) {
    screen::PlaceClock(screen::NamedScreen::Off);
    screen::ClearScreen();
    return Move::Leave;
}

Move NextHome(LongViewState& state) {
    if (search::MatchListLength() > state.number) return Move::NextHome;
    ShowCycleMessage(AllDisplayedMessage);
    return Move::Stay;
}

Move OtherPage(LongViewState&) { return Move::OtherPage; }

Move PreviousHome(LongViewState& state) {
    if (state.number > 1) return Move::PreviousHome;
    ShowCycleMessage(FirstHomeMessage);
    return Move::Stay;
}

Move Relist(LongViewState&) { return Move::FirstHome; }

Move Save(LongViewState&) {
    if (State.homeKeeping.saveHome) State.homeKeeping.saveHome();
    return Move::Stay;
}
Move Print(LongViewState&) {
    if (State.homeKeeping.printHome) State.homeKeeping.printHome();
    return Move::Stay;
}

Move ToggleWording(LongViewState&) {
    screen::ToggleCommandSet();
    WriteLongViewCommandLine();
    return Move::Stay;
}

constexpr KeyAction<Move> CommandKeys[] = {
    {'Q', Key::Esc, Quit},    {'N', Key::Down, NextHome},
    {'O', {}, OtherPage},     {'B', Key::Up, PreviousHome},
    {'R', {}, Relist},        {'G', {}, RunGoToMode},
    {'S', {}, Save},          {'P', {}, Print},
    {'T', {}, ToggleWording},
};

// The command cycle of the home on view, until a key moves the view.
Move RunCommandCycle(LongViewState& state) {
    WriteHomeNumberLine(state.number);
    WriteLongViewCommandLine();
    screen::PlaceClock(screen::NamedScreen::Long);
    for (;;) {
        screen::HideCursorAt(23, 1);
        const std::optional<Move> move = Dispatch(CommandKeys, screen::WaitForKey(), state);
        if (!move) {
            ShowCycleMessage(InvalidKeyMessage);
        } else if (*move != Move::Stay) {
            return *move;
        }
    }
}

// Draws the state's page of its home (on a cleared screen when asked) and runs its command
// cycle; where the view moves next.
Move ShowHome(LongViewState& state, bool clearFirst) {
    State.currentHomePages = BuildLongViewPages(ReadMatchedHome(state.number));
    if (clearFirst) screen::ClearScreen();
    DrawLongViewPage(state.page);
    return RunCommandCycle(state);
}

// The home and page that `move` leads to.
void Follow(Move move, LongViewState& state) {
    switch (move) {
        case Move::NextHome:
            ++state.number;
            break;
        case Move::PreviousHome:
            --state.number;
            break;
        case Move::OtherPage:
            state.page = state.page == 1 ? 2 : 1;
            break;
        case Move::FirstHome:
            state.number = 1;
            break;
        case Move::ChosenHome:
            state.number = state.target;
            break;
        case Move::Stay:
        case Move::Leave:
            break;
    }
}

}  // namespace

void WriteLongViewCommandLine() {
    WriteLine(InCommandSet(ArrowCommandLine, LetterCommandLine));
    screen::HideCursorAt(screen::PromptRow, 1);
}

void ShowLongView() {
    LongViewState state;
    screen::ClearScreen();
    bool clearFirst = false;
    for (;;) {
        const Move move = ShowHome(state, clearFirst);
        if (move == Move::Leave) break;
        Follow(move, state);
        clearFirst = move == Move::OtherPage;
    }
    DrawViewBox();
}

}  // namespace viewer
