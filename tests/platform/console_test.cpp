// Tests of the consoles: raw mode on a pseudo-terminal and its restoration, signals as hang-ups,
// the terminal size, and the headless console writing nothing.
#include "platform/console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "platform/video.h"

namespace platform::console {
namespace {

std::string ReadAvailable(int fd) {
    std::string bytes;
    char buffer[4096];
    ssize_t count;
    while ((count = read(fd, buffer, sizeof buffer)) > 0) {
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
    return bytes;
}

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
    EXPECT_EQ(keyboard::WaitKey().key, "\x03");
    EXPECT_EQ(keyboard::WaitKey().key, "\r");
    EXPECT_EQ(ReadAvailable(master_).rfind("\x1b[?7l\x1b[0m\x1b[2J", 0), 0u);

    CloseConsole();
    EXPECT_TRUE(EndsWith(ReadAvailable(master_), "\x1b[0m\x1b[?25h\x1b[25;1H\x1b[?7h"));
    termios restored{};
    ASSERT_EQ(tcgetattr(slave_, &restored), 0);
    EXPECT_EQ(restored.c_lflag, original_.c_lflag);
    EXPECT_EQ(restored.c_iflag, original_.c_iflag);

    CloseConsole();
    EXPECT_EQ(ReadAvailable(master_), "");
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

TEST(ConsoleTest, HeadlessConsoleWritesNothingAndPlaysTheScript) {
    OpenHeadlessConsole({"k"});
    EXPECT_FALSE(terminal::Attached());
    PokeCells(1, 1, "x", 7);
    terminal::Flush();
    EXPECT_EQ(keyboard::WaitKey().key, "k");
    EXPECT_EQ(keyboard::WaitKey().status, keyboard::KeyStatus::HungUp);
}

}  // namespace
}  // namespace platform::console
