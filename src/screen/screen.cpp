// The colour roles as a table of colour and mono pairs, the screen-write helpers and the key waits.
#include "screen/screen.h"

#include <array>

#include "platform/keyboard.h"
#include "platform/process.h"
#include "platform/video.h"
#include "screen/run_mode.h"

namespace screen {
namespace {

struct ColourPair {
    int foreground;
    int background;
};

struct RoleColours {
    ColourPair colour;
    ColourPair mono;
};

enum Role { Normal, Accent, Prompt, Title, Subdued, Status, Select, Hint };

constexpr std::array<RoleColours, 8> RoleTable{{
    {{7, 0}, {7, 0}},   // NormalText
    {{14, 0}, {7, 0}},  // AccentText
    {{0, 4}, {0, 7}},   // PromptBar
    {{4, 0}, {15, 0}},  // TitleText
    {{1, 0}, {7, 0}},   // SubduedText
    {{0, 1}, {0, 7}},   // StatusBar
    {{0, 2}, {0, 7}},   // SelectBar
    {{2, 0}, {7, 0}},   // HintText
}};

void UseRole(Role role) {
    const RoleColours& colours = RoleTable[role];
    const ColourPair& pair = MonitorKind == Monitor::Mono ? colours.mono : colours.colour;
    platform::SetColour(pair.foreground, pair.background);
}

// One key from the keyboard, waiting as long as it takes; a hang-up ends the program.
std::string NextKey() {
    const platform::keyboard::KeyRead read = platform::keyboard::WaitKey();
    if (read.status == platform::keyboard::KeyStatus::HungUp) platform::EndProgram(0);
    return read.key;
}

// One key if one is pending, without waiting.
std::string PendingKey() {
    const platform::keyboard::KeyRead read = platform::keyboard::PollKey();
    return read.status == platform::keyboard::KeyStatus::Key ? read.key : std::string{};
}

// Steps 1 to 3 of a key wait: an ESC followed at once by "[" is a terminal escape sequence and
// reads as a blank; the three keys after an ESC are consumed either way.
std::string ReadKeyWithEscapeHandling() {
    std::string key = NextKey();
    if (key == EscKey) {
        const std::string first = PendingKey();
        PendingKey();
        PendingKey();
        if (first == "[") return std::string(1, ' ');
    }
    return key;
}

// The on-line pacing pause: a busy count, as long as the machine takes for it.
void PacingPause() {
    volatile float count = 1.0f;
    while (count <= 5000.0f) count = count + 1.0f;
}

}  // namespace

void NormalText() { UseRole(Normal); }
void AccentText() { UseRole(Accent); }
void PromptBar() { UseRole(Prompt); }
void TitleText() { UseRole(Title); }
void SubduedText() { UseRole(Subdued); }
void StatusBar() { UseRole(Status); }
void SelectBar() { UseRole(Select); }
void HintText() { UseRole(Hint); }

void WriteAt(int row, int column, std::string_view text) {
    platform::Locate(row, column);
    platform::WriteText(text);
}

void WriteLineAt(int row, int column, std::string_view text) {
    platform::Locate(row, column);
    platform::WriteLine(text);
}

void WriteBlanks(int row, int column, int count) {
    WriteAt(row, column, std::string(static_cast<std::size_t>(count), ' '));
}

void HideCursorAt(int row, int column) {
    platform::Locate(row, column);
    platform::SetCursorVisible(false);
}

void ShowCursorAt(int row, int column) {
    platform::Locate(row, column);
    platform::SetCursorVisible(true);
}

void SetColour(int foreground, int background) { platform::SetColour(foreground, background); }

void ClearScreen() {
    platform::ClearVideo();
    if (IsOnline()) PacingPause();
}

void WaitForKey() {
    LastKey.clear();
    LastKey = ReadKeyWithEscapeHandling();
}

void WaitAnyKey() { ReadKeyWithEscapeHandling(); }

void WaitForMenuKey() {
    WaitForKey();
    MenuKey = LastKey;
}

void ShowTypoMessage() {
    WriteBlanks(22, 20, 40);
    TitleText();
    WriteAt(21, 12, "Hmmmm, was that a typo? I didn't recognize that command.");
    PromptBar();
    WriteAt(22, 27, "Press any key to continue");
    NormalText();
    HideCursorAt(23, 44);
    WaitAnyKey();
    WriteBlanks(21, 12, 56);
}

void ToggleCommandSet() {
    ActiveCommandSet =
        ActiveCommandSet == CommandSet::ArrowSet ? CommandSet::LetterSet : CommandSet::ArrowSet;
}

bool IsLetter(const std::string& key, char upperCase) {
    const char lowerCase = static_cast<char>(upperCase - 'A' + 'a');
    return key.size() == 1 && (key[0] == upperCase || key[0] == lowerCase);
}

}  // namespace screen
