// The colour roles as a table of colour and mono pairs, the screen-write helpers, prompt lines
// and the key waits.
#include "screen/screen.h"

#include <array>
#include <vector>

#include "platform/system/process.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/terminal.h"
#include "platform/terminal/video.h"
#include "screen/key_prompts.h"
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

// The colours of each role, in the order of Role.
constexpr std::array<RoleColours, 8> RoleTable{{
    {{7, 0}, {7, 0}},   // Normal
    {{14, 0}, {7, 0}},  // Accent
    {{0, 4}, {0, 7}},   // Prompt (bar)
    {{4, 0}, {15, 0}},  // Title
    {{1, 0}, {7, 0}},   // Subdued
    {{0, 1}, {0, 7}},   // Status (bar)
    {{0, 2}, {0, 7}},   // Select (bar)
    {{2, 0}, {7, 0}},   // Hint
}};

// A key of a prompt line: where it starts in the shown text and how long it is.
struct PromptKey {
    std::size_t offset;
    std::size_t length;
};

struct PromptParts {
    std::string shown;
    std::vector<PromptKey> keys;
};

constexpr bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The length of the letters from `at` when they are closed by ">", or 0.
std::size_t BracketedLetters(std::string_view text, std::size_t at) {
    std::size_t end = at;
    while (end < text.size() && IsAsciiLetter(text[end])) ++end;
    return end > at && end < text.size() && text[end] == '>' ? end - at : 0;
}

// The shown text of a marked prompt and its keys, left to right.
PromptParts SplitPrompt(std::string_view marked) {
    PromptParts parts;
    for (std::size_t i = 0; i < marked.size(); ++i) {
        const char c = marked[i];
        if (c == '{') {
            parts.keys.push_back({parts.shown.size(), 0});
        } else if (c == '}') {
            if (!parts.keys.empty()) {
                parts.keys.back().length = parts.shown.size() - parts.keys.back().offset;
            }
        } else {
            parts.shown += c;
            const std::size_t letters = c == '<' ? BracketedLetters(marked, i + 1) : 0;
            if (letters > 0) parts.keys.push_back({parts.shown.size(), letters});
        }
    }
    return parts;
}

// One key from the keyboard, waiting as long as it takes; a hang-up ends the program. What the
// screens drew goes out to the terminal first, after the telnet commands owed to the line.
Key NextKey() {
    platform::keyboard::SendOwedTelnetCommands();
    platform::terminal::Flush();
    const platform::keyboard::KeyRead read = platform::keyboard::WaitKey();
    if (read.status == platform::keyboard::KeyStatus::HungUp) platform::EndProgram(0);
    return read.key;
}

// One key if one is pending, without waiting; no key otherwise.
Key PendingKey() {
    const platform::keyboard::KeyRead read = platform::keyboard::PollKey();
    return read.status == platform::keyboard::KeyStatus::Key ? read.key : Key{};
}

// An ESC followed at once by "[" is the start of a terminal escape sequence that the keyboard
// could not take whole (its bytes came apart by more than the ESC delay, or it is malformed): it
// reads as a blank, so that neither the ESC nor the rest of the sequence is taken as a command.
// The three keys after an ESC are consumed either way. The rule lives here, in the screens' key
// waits, and nowhere else: the keyboard delivers the keys as they came.
Key ReadKeyWithEscapeHandling() {
    const Key key = NextKey();
    if (key == Key::Esc) {
        const Key first = PendingKey();
        PendingKey();
        PendingKey();
        if (first == Key::Char('[')) return Key::Char(' ');
    }
    return key;
}

// The on-line pacing pause: a busy count, as long as the machine takes for it.
void PacingPause() {
    volatile float count = 1.0f;
    while (count <= 5000.0f) count = count + 1.0f;
}

}  // namespace

void UseRole(Role role) {
    const RoleColours& colours = RoleTable[static_cast<std::size_t>(role)];
    const ColourPair& pair = State.monitorKind == Monitor::Mono ? colours.mono : colours.colour;
    platform::SetColour(pair.foreground, pair.background);
}

void WriteAt(int row, int column, std::string_view text) {
    platform::Locate(row, column);
    platform::WriteText(text);
}

void WriteAt(int row, int column, std::string_view text, Role role) {
    UseRole(role);
    WriteAt(row, column, text);
    UseRole(Role::Normal);
}

void WriteLineAt(int row, int column, std::string_view text) {
    platform::Locate(row, column);
    platform::WriteLine(text);
}

void WriteLineAt(int row, int column, std::string_view text, Role role) {
    UseRole(role);
    WriteLineAt(row, column, text);
    UseRole(Role::Normal);
}

void WritePrompt(int row, int column, std::string_view markedText, Role textRole) {
    const PromptParts parts = SplitPrompt(markedText);
    UseRole(textRole);
    WriteAt(row, column, parts.shown);
    UseRole(Role::Title);
    for (const PromptKey& key : parts.keys) {
        WriteAt(row, column + static_cast<int>(key.offset),
                std::string_view(parts.shown).substr(key.offset, key.length));
    }
    UseRole(Role::Normal);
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

Key WaitForKey() { return ReadKeyWithEscapeHandling(); }

void WaitAnyKey() { ReadKeyWithEscapeHandling(); }

void ShowTypoMessage(int row) {
    constexpr std::string_view Typo = "Hmmmm, was that a typo? I didn't recognize that command.";
    WriteAt(row, 12, Typo, Role::Title);
    WriteAt(row + 1, 27, PressAnyKey, Role::Prompt);
    HideCursorAt(PromptRow, 44);
    WaitAnyKey();
    WriteBlanks(row, 12, static_cast<int>(Typo.size()));
    WriteBlanks(row + 1, 27, static_cast<int>(PressAnyKey.size()));
}

void ToggleCommandSet() {
    State.activeCommandSet = State.activeCommandSet == CommandSet::ArrowSet ? CommandSet::LetterSet
                                                                            : CommandSet::ArrowSet;
}

}  // namespace screen
