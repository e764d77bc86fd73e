// What every screen shares: the colour roles, clearing (with the on-line pacing pause), the key
// waits and their handling of terminal escape sequences, the two command sets, the typo message.
#pragma once

#include <string>
#include <string_view>

#include "screen/state.h"

namespace screen {

// Key codes shared by all screens.
inline const std::string EscKey{"\x1b"};
inline const std::string EnterKey{"\r"};
inline const std::string UpKey{'\0', 72};
inline const std::string DownKey{'\0', 80};
inline const std::string LeftKey{'\0', 75};
inline const std::string RightKey{'\0', 77};

// The colour roles.
void NormalText();
void AccentText();
void PromptBar();
void TitleText();
void SubduedText();
void StatusBar();
void SelectBar();
void HintText();

// Screen writes at a 1-based row and column.
void WriteAt(int row, int column, std::string_view text);
void WriteLineAt(int row, int column, std::string_view text);
void WriteBlanks(int row, int column, int count);
void HideCursorAt(int row, int column);
void ShowCursorAt(int row, int column);
// Sets a colour pair directly (a few screens do instead of using a role).
void SetColour(int foreground, int background);

void ClearScreen();
void WaitForKey();
void WaitAnyKey();
void WaitForMenuKey();
void ShowTypoMessage();
void ToggleCommandSet();

// True when the key is one of the letters given, in either case ("B" matches "B" and "b").
bool IsLetter(const std::string& key, char upperCase);

}  // namespace screen
