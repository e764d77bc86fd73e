// What every screen shares: the colour roles, clearing (with the on-line pacing pause), the key
// waits and their handling of terminal escape sequences, the two command sets, the typo message.
#pragma once

#include <string>
#include <string_view>

#include "platform/keyboard.h"
#include "screen/state.h"

namespace screen {

// Key codes shared by all screens: two characters, a zero and the scan code, for the cursor keys.
inline constexpr char EscKeyText[] = {'\x1b'};
inline constexpr char EnterKeyText[] = {'\r'};
inline constexpr char UpKeyText[] = {'\0', platform::keyboard::ScanUp};
inline constexpr char DownKeyText[] = {'\0', platform::keyboard::ScanDown};
inline constexpr char LeftKeyText[] = {'\0', platform::keyboard::ScanLeft};
inline constexpr char RightKeyText[] = {'\0', platform::keyboard::ScanRight};
inline constexpr std::string_view EscKey{EscKeyText, 1};
inline constexpr std::string_view EnterKey{EnterKeyText, 1};
inline constexpr std::string_view UpKey{UpKeyText, 2};
inline constexpr std::string_view DownKey{DownKeyText, 2};
inline constexpr std::string_view LeftKey{LeftKeyText, 2};
inline constexpr std::string_view RightKey{RightKeyText, 2};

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
