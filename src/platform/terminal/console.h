// The two backends: the real console (raw mode on a terminal, signals, the descriptor pair) and
// the headless one used by tests (screen memory only, keys from a script).
#pragma once

#include <chrono>
#include <deque>

#include "platform/terminal/keyboard.h"
#include "platform/terminal/terminal.h"

namespace platform::console {

struct TerminalSize {
    bool known = false;
    int rows = 0;
    int columns = 0;
};

// The size of the terminal on `fd`, when it is a terminal.
TerminalSize QueryTerminalSize(int fd);

// What the terminal's suspend character (Ctrl-Z) does: stop the program as at the shell, or
// nothing more than any other key.
enum class SuspendCharacter { IsAKey, StopsTheProgram };

// The real backend on a descriptor pair: raw mode on the input when it is a terminal (no
// alternate screen, line wrap off), SIGHUP/SIGTERM/SIGINT turned into a hang-up, SIGPIPE
// ignored, SIGWINCH taken as a resize (see terminal::NoteResize), the terminal restored on
// every way out. SIGTSTP restores the terminal and then stops; SIGCONT sets raw mode again and
// draws the whole screen anew (both carried out at the next key poll). The suspend character
// sends SIGTSTP as at the shell when `suspend` says it stops the program. A telnet line has its
// commands filtered out of the input and its output escaped.
void OpenRealConsole(int inputFd, int outputFd, terminal::Encoding encoding, int visibleRows,
                     telnet::LineProtocol protocol = telnet::LineProtocol::Plain,
                     SuspendCharacter suspend = SuspendCharacter::IsAKey);

// How long the terminal has to answer the character-set question: this long; on a telnet line
// three times the round trip its negotiation measured when that is longer, at most the longest
// (which is also the wait while the client has not answered the negotiation yet).
inline constexpr std::chrono::milliseconds CharsetAnswerWait{500};
inline constexpr std::chrono::milliseconds LongestCharsetAnswerWait{3000};
inline constexpr int CharsetWaitRoundTrips = 3;
std::chrono::milliseconds CharsetAnswerWaitFor(const keyboard::TelnetRoundTrip& trip);

// Asks the real console's terminal which character set it shows (see terminal::CharsetProbe)
// and draws in it from now on: UTF-8 or code page 437 as its answer tells; code page 437 when
// it gives no answer in time or an answer that tells nothing. Returns the encoding chosen.
terminal::Encoding DetectEncoding();

// Headless: nothing is written anywhere; keys come from the script, and the observer (if any)
// is called at every key wait.
void OpenHeadlessConsole(std::deque<keyboard::Key> script, keyboard::KeyWaitObserver observer = {});

// Restores the terminal (mode, colours, cursor shown and below row 23). Idempotent.
void CloseConsole();

}  // namespace platform::console
