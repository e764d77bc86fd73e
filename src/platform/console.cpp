// The real console (raw mode on a terminal, hang-up signals, restoring everything on the way
// out) and the headless one used by tests.
#include "platform/console.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cstdlib>

namespace platform::console {
namespace {

// Each of these ends the session as a hang-up would; the program then unwinds normally.
constexpr std::array<int, 3> HangUpSignals = {SIGHUP, SIGTERM, SIGINT};

struct SavedSignal {
    int signal = 0;
    struct sigaction action {};
};

struct Console {
    bool open = false;
    int inputFd = -1;
    bool modeSaved = false;
    termios savedMode{};
    bool signalsInstalled = false;
    std::array<SavedSignal, HangUpSignals.size() + 2> savedSignals{};  // and SIGPIPE, SIGWINCH
    bool exitHandlerRegistered = false;
};

// Never destroyed: CloseConsole runs from atexit.
Console& State() {
    static Console* console = new Console;
    return *console;
}

void OnHangUpSignal(int) { keyboard::RequestHangUp(); }
void OnResizeSignal(int) { terminal::NoteResize(); }

// Raw input: every byte as it comes, no echo, no line editing, no signal keys, no flow control,
// CR left as CR. Output processing stays as it was (the renderer never sends a bare LF).
termios RawMode(const termios& mode) {
    termios raw = mode;
    raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
    raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    return raw;
}

void EnterRawMode(Console& console, int inputFd) {
    if (!isatty(inputFd) || tcgetattr(inputFd, &console.savedMode) != 0) {
        return;
    }
    const termios raw = RawMode(console.savedMode);
    console.modeSaved = tcsetattr(inputFd, TCSANOW, &raw) == 0;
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
    SetHandler(console.savedSignals[HangUpSignals.size()], SIGPIPE, SIG_IGN);  // shows as EPIPE
    // Restarted: a resize must not fail a file read; the key wait's poll still wakes up.
    SetHandler(console.savedSignals.back(), SIGWINCH, OnResizeSignal, SA_RESTART);
    console.signalsInstalled = true;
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

}  // namespace

TerminalSize QueryTerminalSize(int fd) {
    winsize size{};
    if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
        return {};
    }
    return {true, size.ws_row, size.ws_col};
}

void OpenRealConsole(int inputFd, int outputFd, terminal::Encoding encoding, int visibleRows,
                     telnet::LineProtocol protocol) {
    CloseConsole();
    Console& console = State();
    console.open = true;
    console.inputFd = inputFd;
    EnterRawMode(console, inputFd);
    // Before the handlers: it clears earlier hang-up requests.
    keyboard::AttachInput(inputFd, protocol);
    InstallSignals(console);
    terminal::Attach(outputFd, encoding, visibleRows, protocol);
    if (!console.exitHandlerRegistered) {
        console.exitHandlerRegistered = std::atexit(CloseAtExit) == 0;
    }
}

terminal::Encoding DetectEncoding() {
    keyboard::SendOwedTelnetCommands();
    terminal::SendCharsetProbe();
    const std::optional<keyboard::CursorReport> report =
        keyboard::AwaitCursorReport(CharsetAnswerMilliseconds);
    std::optional<terminal::Encoding> encoding;
    if (report) encoding = terminal::EncodingFromProbeColumn(report->column);
    const terminal::Encoding chosen = encoding.value_or(terminal::Encoding::Cp437);
    terminal::SetEncoding(chosen);
    return chosen;
}

void OpenHeadlessConsole(std::deque<keyboard::Key> script, keyboard::KeyWaitObserver observer) {
    CloseConsole();
    terminal::Detach();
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
    console.open = false;
}

}  // namespace platform::console
