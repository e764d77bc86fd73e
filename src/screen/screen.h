// What every screen shares: the colour roles, writes in a role, prompt lines with their keys
// marked, clearing (with the on-line pacing pause), the key waits and their handling of terminal
// escape sequences, the two command sets, the typo message.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "screen/state.h"

namespace screen {

// The fixed rows: the command line at the foot of the menus, editors and views.
inline constexpr int PromptRow = 23;

// The colour roles, each a colour pair on a colour monitor and another on a monochrome one.
// Normal is the colour every screen rests in: a write in another role goes back to it.
enum class Role { Normal, Accent, Prompt, Title, Subdued, Status, Select, Hint };

// Sets the role's colour for the writes that follow.
void UseRole(Role role);

// Screen writes at a 1-based row and column, in the colour set; with a role, in the role's
// colour, and the colour is Normal afterwards.
void WriteAt(int row, int column, std::string_view text);
void WriteAt(int row, int column, std::string_view text, Role role);
void WriteLineAt(int row, int column, std::string_view text);
void WriteLineAt(int row, int column, std::string_view text, Role role);
void WriteBlanks(int row, int column, int count);
void HideCursorAt(int row, int column);
void ShowCursorAt(int row, int column);
// Sets a colour pair directly (a few screens do instead of using a role).
void SetColour(int foreground, int background);

// A prompt line, written once with its keys marked: a letter or word between "<" and ">" is a
// key shown with its brackets ("<U>p", "<ENTER>"); a key shown without brackets stands between
// "{" and "}", which are not shown ("{ENTER} to use", "{\x18}"). The text goes from `column`
// of `row` in `textRole`, its keys in Title over it from left to right; then the colour is
// Normal and the cursor just after the last key.
void WritePrompt(int row, int column, std::string_view markedText, Role textRole = Role::Subdued);
// How many columns a marked prompt takes on screen.
constexpr std::size_t PromptWidth(std::string_view markedText) {
    std::size_t width = 0;
    for (const char c : markedText) width += c == '{' || c == '}' ? 0 : 1;
    return width;
}

void ClearScreen();
// The next key, waiting as long as it takes (a blank for a terminal escape sequence the
// keyboard could not take whole; a hang-up ends the program). The screens act on the key it
// gives; WaitAnyKey is the wait whose key is only an acknowledgement.
[[nodiscard]] Key WaitForKey();
void WaitAnyKey();
// The typo message on `row` and "Press any key to continue" under it, a key, then both blanked.
void ShowTypoMessage(int row);
void ToggleCommandSet();

}  // namespace screen
