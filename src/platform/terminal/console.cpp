// The real console (raw mode on a terminal, hang-up signals, restoring everything on the way
// out) and the headless one used by tests.
#include "platform/terminal/console.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>

namespace platform::console {
namespace {

// Each of these ends the session as a hang-up would; the program then unwinds normally.
constexpr std::array<int, 3> HangUpSignals = {SIGHUP, SIGTERM, SIGINT};

struct SavedSignal {
    int signal = 0;
    struct sigaction action {};
};

// And SIGPIPE, SIGWINCH, SIGTSTP and SIGCONT.
constexpr std::size_t HandledSignalCount = HangUpSignals.size() + 4;

struct Console {
    bool open = false;
    int inputFd = -1;
    // What the terminal is attached with, to attach it again after a stop.
    int outputFd = -1;
    terminal::Encoding encoding = terminal::Encoding::Utf8;
    int visibleRows = 0;
    telnet::LineProtocol protocol = telnet::LineProtocol::Plain;
    SuspendCharacter suspend = SuspendCharacter::IsAKey;
    bool modeSaved = false;  // the terminal is in raw mode, and savedMode is what it was before
    bool rawMode = false;    // raw mode was set at the start, so it is set again after a stop
    termios savedMode{};
    bool signalsInstalled = false;
    std::array<SavedSignal, HandledSignalCount> savedSignals{};
    bool exitHandlerRegistered = false;
};

// Set by the SIGTSTP and SIGCONT handlers, carried out on the thread that reads keys.
std::atomic<bool> stopRequested{false};
std::atomic<bool> continued{false};

// Never destroyed: CloseConsole runs from atexit.
Console& State() {
    static Console* console = new Console;
    return *console;
}

void OnHangUpSignal(int) { keyboard::RequestHangUp(); }
void OnResizeSignal(int) {
    terminal::NoteResize();
    keyboard::WakeKeyWait();  // drawn at once, not at the next key or tick
}
void OnStopSignal(int) {
    stopRequested.store(true);
    keyboard::WakeKeyWait();
}
void OnContinueSignal(int) {
    continued.store(true);
    keyboard::WakeKeyWait();
}

// Raw input: every byte as it comes, no echo, no line editing, no signal keys, no flow control,
// CR left as CR. Output processing stays as it was (the renderer never sends a bare LF). When
// the terminal's own suspend character (Ctrl-Z) stops the program, as at the shell, its
// interrupt and quit characters stay plain keys all the same.
termios RawMode(const termios& mode, SuspendCharacter suspend) {
    termios raw = mode;
    raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
    raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    if (suspend == SuspendCharacter::StopsTheProgram) {
        raw.c_lflag |= ISIG | NOFLSH;
        raw.c_cc[VINTR] = _POSIX_VDISABLE;
        raw.c_cc[VQUIT] = _POSIX_VDISABLE;
    }
    raw.c_cflag &= ~(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    return raw;
}

bool SetRawMode(Console& console) {
    const termios raw = RawMode(console.savedMode, console.suspend);
    console.modeSaved = tcsetattr(console.inputFd, TCSANOW, &raw) == 0;
    return console.modeSaved;
}

void EnterRawMode(Console& console) {
    if (!isatty(console.inputFd) || tcgetattr(console.inputFd, &console.savedMode) != 0) {
        return;
    }
    console.rawMode = SetRawMode(console);
}

void LeaveRawMode(Console& console) {
    if (console.modeSaved) {
        tcsetattr(console.inputFd, TCSADRAIN, &console.savedMode);
        console.modeSaved = false;
    }
}

void SetHandler(SavedSignal& saved, int signal, void (*handler)(int), int flags = 0) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    saved.signal = signal;
    sigaction(signal, &action, &saved.action);
}

void InstallSignals(Console& console) {
    for (std::size_t i = 0; i < HangUpSignals.size(); ++i) {
        SetHandler(console.savedSignals[i], HangUpSignals[i], OnHangUpSignal);
    }
    std::size_t next = HangUpSignals.size();
    SetHandler(console.savedSignals[next++], SIGPIPE, SIG_IGN);  // shows as EPIPE
    // Restarted: a resize or a stop must not fail a file read; the key wait's poll still wakes.
    SetHandler(console.savedSignals[next++], SIGWINCH, OnResizeSignal, SA_RESTART);
    SetHandler(console.savedSignals[next++], SIGTSTP, OnStopSignal, SA_RESTART);
    SetHandler(console.savedSignals[next++], SIGCONT, OnContinueSignal, SA_RESTART);
    console.signalsInstalled = true;
}

// After a stop, or continued after any stop: raw mode again (the shell has put the terminal back
// in its own mode), line wrap off and the whole screen drawn anew at the terminal's size of now.
void Resume(Console& console) {
    continued.store(false);
    if (console.rawMode) SetRawMode(console);
    terminal::Attach(console.outputFd, console.encoding, console.visibleRows, console.protocol);
    terminal::NoteResize();
    terminal::Flush();
}

// SIGTSTP: the terminal left as at the end of the program (colours reset, cursor shown below
// the screen, line wrap on, its own mode), then the stop itself, which the default action of
// SIGTSTP carries out; on SIGCONT this goes on from there.
void StopHere(Console& console) {
    terminal::Restore();
    LeaveRawMode(console);
    struct sigaction stop {};
    struct sigaction ours {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGTSTP, &stop, &ours);
    raise(SIGTSTP);
    sigaction(SIGTSTP, &ours, nullptr);
    Resume(console);
}

// The signal service of the keyboard: stops and continues are carried out here, on the thread
// that reads keys, between two screens' worth of drawing rather than in the middle of one.
void ServiceSignals() {
    Console& console = State();
    if (!console.open) return;
    if (stopRequested.exchange(false)) {
        StopHere(console);
    } else if (continued.load()) {
        Resume(console);
    }
}

void RestoreSignals(Console& console) {
    if (!console.signalsInstalled) {
        return;
    }
    for (const SavedSignal& saved : console.savedSignals) {
        sigaction(saved.signal, &saved.action, nullptr);
    }
    console.signalsInstalled = false;
}

void CloseAtExit() { CloseConsole(); }

// A terminal types its characters in the character set it shows.
keyboard::KeyCharset KeyCharsetOf(terminal::Encoding encoding) {
    return encoding == terminal::Encoding::Utf8 ? keyboard::KeyCharset::Utf8
                                                : keyboard::KeyCharset::Cp437;
}

}  // namespace

TerminalSize QueryTerminalSize(int fd) {
    winsize size{};
    if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
        return {};
    }
    return {true, size.ws_row, size.ws_col};
}

void OpenRealConsole(int inputFd, int outputFd, terminal::Encoding encoding, int visibleRows,
                     telnet::LineProtocol protocol, SuspendCharacter suspend) {
    CloseConsole();
    Console& console = State();
    console.open = true;
    console.inputFd = inputFd;
    console.outputFd = outputFd;
    console.encoding = encoding;
    console.visibleRows = visibleRows;
    console.protocol = protocol;
    console.suspend = suspend;
    console.rawMode = false;
    stopRequested.store(false);
    continued.store(false);
    EnterRawMode(console);
    // Before the handlers: it clears earlier hang-up requests.
    keyboard::AttachInput(inputFd, protocol);
    keyboard::SetKeyCharset(KeyCharsetOf(encoding));
    keyboard::SetLineOutput({terminal::SendTelnetCommands, terminal::Flush});
    keyboard::SetSignalService(ServiceSignals);
    InstallSignals(console);
    terminal::Attach(outputFd, encoding, visibleRows, protocol);
    if (!console.exitHandlerRegistered) {
        console.exitHandlerRegistered = std::atexit(CloseAtExit) == 0;
    }
}

std::chrono::milliseconds CharsetAnswerWaitFor(const keyboard::TelnetRoundTrip& trip) {
    if (!trip.offered) return CharsetAnswerWait;
    if (!trip.measured) return LongestCharsetAnswerWait;
    return std::clamp(*trip.measured * CharsetWaitRoundTrips, CharsetAnswerWait,
                      LongestCharsetAnswerWait);
}

terminal::Encoding DetectEncoding() {
    keyboard::SendOwedTelnetCommands();
    terminal::SendCharsetProbe();
    const std::optional<keyboard::CursorReport> report = keyboard::AwaitCursorReport(
        [] { return CharsetAnswerWaitFor(keyboard::MeasuredRoundTrip()); });
    std::optional<terminal::Encoding> encoding;
    if (report) encoding = terminal::EncodingFromProbeColumn(report->column);
    const terminal::Encoding chosen = encoding.value_or(terminal::Encoding::Cp437);
    terminal::SetEncoding(chosen);
    keyboard::SetKeyCharset(KeyCharsetOf(chosen));
    State().encoding = chosen;  // kept after a stop
    return chosen;
}

void OpenHeadlessConsole(std::deque<keyboard::Key> script, keyboard::KeyWaitObserver observer) {
    CloseConsole();
    terminal::Detach();
    keyboard::SetLineOutput({});
    keyboard::AttachScript(std::move(script), std::move(observer));
}

void CloseConsole() {
    Console& console = State();
    if (!console.open) {
        return;
    }
    terminal::Restore();
    LeaveRawMode(console);
    RestoreSignals(console);
    keyboard::SetSignalService(nullptr);
    console.open = false;
}

}  // namespace platform::console
