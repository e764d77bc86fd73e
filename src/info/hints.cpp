// The six hint lines as data, written in rows 16 to 21 and erased after a key.
#include "info/hints.h"

#include <array>
#include <string_view>

#include "screen/screen.h"

namespace info {
namespace {

// Draws six lines of advice with a prompt beneath them, waits for a key and then blanks the same
// area again, so whatever stands above row 16 is left untouched. Nothing is saved or restored:
// text that was in rows 16 to 22 beforehand is overwritten.
constexpr std::array<std::string_view, 6> HintLines{
    "(1) Read the brief instruction manual!",
    "(2) Use the letter T to toggle the menu line at the bottom of the screens.",
    "(3) In most cases, if something on the screen is highlighted, its a command",
    "(4) The letter O toggles between the 2 screens of info in the View Long menu.",
    "(5) When picking search items, a description is displayed below.",
    "(6) If you get frustrated, pull the cord and go fishing/shopping/golfing.",
};

constexpr int FirstHintRow = 16;
constexpr std::string_view HintsPrompt = "Press any key for the main menu";

}  // namespace

void ShowHelpfulHints() {
    for (std::size_t i = 0; i < HintLines.size(); ++i) {
        screen::WriteAt(FirstHintRow + static_cast<int>(i), 1, HintLines[i], screen::Role::Hint);
    }
    screen::WriteAt(22, 24, HintsPrompt, screen::Role::Title);
    screen::WaitAnyKey();
    // The first row is blanked only as far as its own text reaches, 38 columns.
    screen::WriteBlanks(16, 1, static_cast<int>(HintLines[0].size()));
    // The longest of these hints has 77 characters, so 79 columns cover them all; a longer hint
    // would leave its tail behind. The row numbers are fixed here and do not follow FirstHintRow.
    for (int row = 17; row <= 21; ++row) screen::WriteBlanks(row, 1, 79);
    screen::WriteBlanks(22, 24, static_cast<int>(HintsPrompt.size()));
}

}  // namespace info
