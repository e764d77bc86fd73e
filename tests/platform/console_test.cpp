// Tests of the consoles: raw mode on a pseudo-terminal and its restoration, signals as hang-ups,
// the terminal size, and the headless console writing nothing.
#include "platform/terminal/console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "platform/terminal/keyboard.h"
#include "platform/terminal/video.h"
#include "support/read_available.h"

namespace platform::console {
namespace {

using platform::keyboard::Key;

using testsupport::ReadAvailable;

bool EndsWith(const std::string& text, std::string_view end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

class PtyConsoleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetVideo();
        winsize size{};
        size.ws_row = 30;
        size.ws_col = 100;
        ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
        ASSERT_EQ(tcgetattr(slave_, &original_), 0);
    }
    void TearDown() override {
        CloseConsole();
        OpenHeadlessConsole({});
        close(slave_);
        close(master_);
    }
    int master_ = -1;
    int slave_ = -1;
    termios original_{};
};

TEST_F(PtyConsoleTest, TerminalSize) {
    const TerminalSize size = QueryTerminalSize(slave_);
    EXPECT_TRUE(size.known);
    EXPECT_EQ(size.rows, 30);
    EXPECT_EQ(size.columns, 100);
}

TEST_F(PtyConsoleTest, RawModeWhileOpenAndTheTerminalRestoredAfter) {
    OpenRealConsole(slave_, slave_, terminal::Encoding::Utf8, 25);
    termios raw{};
    ASSERT_EQ(tcgetattr(slave_, &raw), 0);
    EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
    EXPECT_EQ(raw.c_iflag & (ICRNL | IXON), 0u);

    // Ctrl-C arrives as a key, not as a signal; CR stays CR.
    ASSERT_EQ(write(master_, "\x03\r", 2), 2);
    EXPECT_EQ(keyboard::WaitKey().key, Key::Char('\x03'));
    EXPECT_EQ(keyboard::WaitKey().key, Key::Enter);
    terminal::Flush();  // the key waits leave that to the screens
    EXPECT_EQ(ReadAvailable(master_).rfind("\x1b[?7l\x1b[0;37;40m\x1b[2J", 0), 0u);

    CloseConsole();
    EXPECT_TRUE(EndsWith(ReadAvailable(master_), "\x1b[0m\x1b[?25h\x1b[25;1H\x1b[?7h"));
    termios restored{};
    ASSERT_EQ(tcgetattr(slave_, &restored), 0);
    EXPECT_EQ(restored.c_lflag, original_.c_lflag);
    EXPECT_EQ(restored.c_iflag, original_.c_iflag);

    CloseConsole();
    EXPECT_EQ(ReadAvailable(master_), "");
}

// The key wait itself never writes, but what is drawn while it waits (here the key-wait watch's
// notice) reaches the terminal before the key comes: the console gives the keyboard its flush.
TEST_F(PtyConsoleTest, WhatAWaitingWatchDrawsReachesTheTerminal) {
    OpenRealConsole(slave_, slave_, terminal::Encoding::Utf8, 25);
    terminal::Flush();
    ReadAvailable(master_);
    bool fired = false;
    std::string seenWhenTheKeyCame;
    keyboard::SetKeyWaitWatch({[&]() -> std::optional<std::chrono::steady_clock::time_point> {
                                   if (fired) return std::nullopt;
                                   return std::chrono::steady_clock::now();
                               },
                               [&] {
                                   fired = true;
                                   PokeCells(3, 5, "NOTICE", 0x07);
                               },
                               [&] { seenWhenTheKeyCame = ReadAvailable(master_); }});
    std::thread typist([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_EQ(write(master_, "k", 1), 1);
    });
    EXPECT_EQ(keyboard::WaitKey().key, Key::Char('k'));
    typist.join();
    keyboard::SetKeyWaitWatch({});
    EXPECT_TRUE(fired);
    EXPECT_NE(seenWhenTheKeyCame.find("NOTICE"), std::string::npos) << seenWhenTheKeyCame;
}

// When it stops the program (off-line), the terminal's suspend character stays a signal;
// interrupt and quit are still keys.
TEST_F(PtyConsoleTest, TheSuspendKeyKeepsOnlyTheSuspendCharacter) {
    OpenRealConsole(slave_, slave_, terminal::Encoding::Utf8, 25, telnet::LineProtocol::Plain,
                    SuspendCharacter::StopsTheProgram);
    termios raw{};
    ASSERT_EQ(tcgetattr(slave_, &raw), 0);
    EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | IEXTEN), 0u);
    EXPECT_NE(raw.c_lflag & ISIG, 0u);
    EXPECT_EQ(raw.c_cc[VINTR], _POSIX_VDISABLE);
    EXPECT_EQ(raw.c_cc[VQUIT], _POSIX_VDISABLE);
    EXPECT_EQ(raw.c_cc[VSUSP], original_.c_cc[VSUSP]);
    ASSERT_EQ(write(master_, "\x03\x1c\r", 3), 3);
    EXPECT_EQ(keyboard::WaitKey().key, Key::Char('\x03'));
    EXPECT_EQ(keyboard::WaitKey().key, Key::Char('\x1c'));
    EXPECT_EQ(keyboard::WaitKey().key, Key::Enter);
}

// Continued (after a stop by anyone): raw mode again, line wrap off and the whole screen drawn
// anew at the next key poll, whatever the terminal was set to meanwhile.
TEST_F(PtyConsoleTest, AContinueSetsRawModeAgainAndRedrawsEverything) {
    OpenRealConsole(slave_, slave_, terminal::Encoding::Utf8, 25);
    Locate(3, 5);
    SetColour(14, 1);
    WriteText("continued");
    terminal::Flush();
    ReadAvailable(master_);
    ASSERT_EQ(tcsetattr(slave_, TCSANOW, &original_), 0);  // as a shell leaves it
    raise(SIGCONT);
    EXPECT_EQ(keyboard::PollKey().status, keyboard::KeyStatus::Nothing);
    termios raw{};
    ASSERT_EQ(tcgetattr(slave_, &raw), 0);
    EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
    const std::string redrawn = ReadAvailable(master_);
    EXPECT_EQ(redrawn.rfind("\x1b[?7l", 0), 0u) << redrawn;
    const std::size_t clear = redrawn.find("\x1b[2J");
    ASSERT_NE(clear, std::string::npos) << redrawn;
    EXPECT_NE(redrawn.find("\x1b[3;5H", clear), std::string::npos) << redrawn;
    EXPECT_NE(redrawn.find("continued", clear), std::string::npos) << redrawn;

    CloseConsole();
    termios restored{};
    ASSERT_EQ(tcgetattr(slave_, &restored), 0);
    EXPECT_EQ(restored.c_lflag, original_.c_lflag);
}

// ESC and "[A" typed with a pause between them, on a pseudo-terminal read by the real keyboard
// code. A pause shorter than the lone-ESC wait still gives the Up key. After a longer one (the
// rest is typed only once the ESC has come out as a key of its own, so the pause is the whole
// wait and more) the ESC is a key by itself, and "[" and "A" are two more.
TEST_F(PtyConsoleTest, AnEscapeSequenceSplitInTimeIsOneKeyOnlyWithinTheWait) {
    OpenRealConsole(slave_, slave_, terminal::Encoding::Utf8, 25);
    keyboard::SetEscapeDelay(keyboard::EscapeDelayMilliseconds);

    std::thread typist([this] {
        EXPECT_EQ(write(master_, "\x1b", 1), 1);
        std::this_thread::sleep_for(
            std::chrono::milliseconds(keyboard::EscapeDelayMilliseconds / 10));
        EXPECT_EQ(write(master_, "[A", 2), 2);
    });
    EXPECT_EQ(keyboard::WaitKey().key, Key::Up);
    typist.join();

    const auto typed = std::chrono::steady_clock::now();
    ASSERT_EQ(write(master_, "\x1b", 1), 1);
    EXPECT_EQ(keyboard::WaitKey().key, Key::Esc);
    // The wait is counted in whole milliseconds: up to one less than the delay.
    EXPECT_GE(std::chrono::steady_clock::now() - typed,
              std::chrono::milliseconds(keyboard::EscapeDelayMilliseconds - 2));
    ASSERT_EQ(write(master_, "[A", 2), 2);
    EXPECT_EQ(keyboard::WaitKey().key, Key::Char('['));
    EXPECT_EQ(keyboard::WaitKey().key, Key::Char('A'));
}

TEST(ConsoleTest, SignalsHangUpWhileOpenAndAreGivenBackAfter) {
    int in[2];
    int out[2];
    ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(out, O_CLOEXEC | O_NONBLOCK), 0);
    EXPECT_FALSE(QueryTerminalSize(out[1]).known);
    struct sigaction before {};
    sigaction(SIGTERM, nullptr, &before);

    OpenRealConsole(in[0], out[1], terminal::Encoding::Cp437, 24);
    raise(SIGPIPE);  // ignored
    EXPECT_FALSE(keyboard::HangUpRequested());
    raise(SIGTERM);
    EXPECT_EQ(keyboard::WaitKey().status, keyboard::KeyStatus::HungUp);
    CloseConsole();

    struct sigaction after {};
    sigaction(SIGTERM, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
    EXPECT_TRUE(EndsWith(ReadAvailable(out[0]), "\x1b[24;1H\x1b[?7h"));
    OpenHeadlessConsole({});
    for (const int fd : {in[0], in[1], out[0], out[1]}) {
        close(fd);
    }
}

// A terminal at the other end of two pipes: it waits (a few seconds at most) for the program's
// question where the cursor is, then types its answer, if it has one.
class AnsweringTerminal {
  public:
    AnsweringTerminal() {
        EXPECT_EQ(pipe2(keys_, O_CLOEXEC), 0);
        EXPECT_EQ(pipe2(screen_, O_CLOEXEC), 0);
    }
    ~AnsweringTerminal() {
        if (answerer_.joinable()) answerer_.join();
        CloseConsole();
        OpenHeadlessConsole({});
        for (const int fd : {keys_[0], keys_[1], screen_[0], screen_[1]}) close(fd);
    }
    void Open() { OpenRealConsole(keys_[0], screen_[1], terminal::Encoding::Cp437, 25); }
    // Answers with `reply` once the question has come; nothing is typed for an empty reply.
    void AnswerWith(std::string reply) {
        answerer_ = std::thread([this, reply] {
            seen_ = AwaitQuestion();
            if (!reply.empty()) Type(reply);
        });
    }
    void Type(std::string_view bytes) {
        EXPECT_EQ(write(keys_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // What the program wrote up to and with its question.
    std::string Seen() {
        if (answerer_.joinable()) answerer_.join();
        return seen_;
    }

  private:
    std::string AwaitQuestion() {
        std::string bytes;
        char buffer[256];
        pollfd entry{screen_[0], POLLIN, 0};
        while (bytes.find("\x1b[6n") == std::string::npos && poll(&entry, 1, 5000) > 0) {
            const ssize_t count = read(screen_[0], buffer, sizeof buffer);
            if (count <= 0) break;
            bytes.append(buffer, static_cast<std::size_t>(count));
        }
        return bytes;
    }
    int keys_[2] = {-1, -1};
    int screen_[2] = {-1, -1};
    std::thread answerer_;
    std::string seen_;
};

TEST(CharsetDetectionTest, TheCursorColumnAfterTheProbeChoosesTheEncoding) {
    const struct {
        const char* reply;
        terminal::Encoding chosen;
    } cases[] = {
        {"\x1b[1;2R", terminal::Encoding::Utf8},    // one column: a UTF-8 terminal
        {"\x1b[1;3R", terminal::Encoding::Cp437},   // two columns: code page 437
        {"\x1b[24;2R", terminal::Encoding::Utf8},   // the row does not matter
        {"\x1b[1;1R", terminal::Encoding::Cp437},   // tells nothing
        {"\x1b[1;80R", terminal::Encoding::Cp437},  // tells nothing
        {"", terminal::Encoding::Cp437},            // no answer in time
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.reply)));
        AnsweringTerminal terminal;
        terminal.Open();
        terminal.AnswerWith(c.reply);
        EXPECT_EQ(DetectEncoding(), c.chosen);
        EXPECT_EQ(terminal.Seen(), "\x1b[?7l\x1b[1;1H\xc3\xa9\x1b[6n");
    }
}

TEST(CharsetDetectionTest, KeysAroundTheAnswerStayKeysAndALateAnswerIsDropped) {
    {
        AnsweringTerminal terminal;
        terminal.Open();
        terminal.Type("x");  // typed before the question
        terminal.AnswerWith("\x1bOA\x1b[1;2Ry");
        EXPECT_EQ(DetectEncoding(), terminal::Encoding::Utf8);
        terminal.Seen();
        EXPECT_EQ(keyboard::WaitKey().key, Key::Char('x'));
        EXPECT_EQ(keyboard::WaitKey().key, Key::Up);
        EXPECT_EQ(keyboard::WaitKey().key, Key::Char('y'));
    }
    {
        AnsweringTerminal terminal;
        terminal.Open();
        terminal.AnswerWith("");
        EXPECT_EQ(DetectEncoding(), terminal::Encoding::Cp437);
        terminal.Seen();
        terminal.Type("\x1b[1;3Rk\x1b[1;2R");  // the late answer, then a key, then shift-F3
        EXPECT_EQ(keyboard::WaitKey().key, Key::Char('k'));
        EXPECT_EQ(keyboard::WaitKey().key, Key::Extended(keyboard::ScanF1 + 2));
    }
}

TEST(ConsoleTest, HeadlessConsoleWritesNothingAndPlaysTheScript) {
    OpenHeadlessConsole({Key::Char('k')});
    EXPECT_FALSE(terminal::Attached());
    PokeCells(1, 1, "x", 7);
    terminal::Flush();
    EXPECT_EQ(keyboard::WaitKey().key, Key::Char('k'));
    EXPECT_EQ(keyboard::WaitKey().status, keyboard::KeyStatus::HungUp);
}

TEST(CharsetAnswer, TheWaitIsThreeRoundTripsOfTheNegotiationWithin500MsAnd3S) {
    using std::chrono::milliseconds;
    const struct {
        keyboard::TelnetRoundTrip trip;
        milliseconds wait;
    } cases[] = {
        {{false, std::nullopt}, milliseconds(500)},
        {{true, std::nullopt}, milliseconds(3000)},
        {{true, milliseconds(0)}, milliseconds(500)},
        {{true, milliseconds(166)}, milliseconds(500)},
        {{true, milliseconds(200)}, milliseconds(600)},
        {{true, milliseconds(800)}, milliseconds(2400)},
        {{true, milliseconds(1001)}, milliseconds(3000)},
    };
    for (const auto& c : cases) EXPECT_EQ(CharsetAnswerWaitFor(c.trip), c.wait) << c.wait.count();
}

}  // namespace
}  // namespace platform::console
