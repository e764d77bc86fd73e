// A terminal resized while the program runs, on a pseudo-terminal: below 80x24 a notice and no
// drawing, while screen memory goes on changing; large enough again, the whole screen drawn anew
// from screen memory on the next flush, on as many rows as the terminal now has (at most 25).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/terminal/terminal.h"
#include "platform/terminal/video.h"
#include "reliability/terminal_model.h"

namespace {

namespace terminal = platform::terminal;

const std::string Notice = "Enlarge the terminal to 80 columns by 24 rows to go on.";

// A pseudo-terminal pair: the program's side (the terminal it draws on) and the far side, where
// a terminal emulator would read what was drawn.
class PseudoTerminal {
  public:
    PseudoTerminal() {
        far_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (far_ < 0 || grantpt(far_) != 0 || unlockpt(far_) != 0) return;
        near_ = open(ptsname(far_), O_RDWR | O_NOCTTY);
        // Output as it is: no CR added before LF, so the bytes read are the bytes sent.
        termios mode{};
        if (near_ >= 0 && tcgetattr(near_, &mode) == 0) {
            cfmakeraw(&mode);
            tcsetattr(near_, TCSANOW, &mode);
        }
    }
    ~PseudoTerminal() {
        if (near_ >= 0) close(near_);
        if (far_ >= 0) close(far_);
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool Open() const { return near_ >= 0; }
    int Near() const { return near_; }

    void Resize(int columns, int rows) const {
        winsize size{};
        size.ws_col = static_cast<unsigned short>(columns);
        size.ws_row = static_cast<unsigned short>(rows);
        ioctl(near_, TIOCSWINSZ, &size);
    }

    // Everything sent so far.
    std::string Drain() const {
        std::string bytes;
        char buffer[65536];
        pollfd entry{far_, POLLIN, 0};
        while (poll(&entry, 1, 100) > 0 && (entry.revents & POLLIN)) {
            const ssize_t count = read(far_, buffer, sizeof buffer);
            if (count <= 0) break;
            bytes.append(buffer, static_cast<std::size_t>(count));
        }
        return bytes;
    }

  private:
    int far_ = -1;
    int near_ = -1;
};

class Resize : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(pty.Open()) << "no pseudo-terminal on this machine";
        Start();
    }
    // An 80x25 terminal showing two rows of text, everything sent already read.
    void Start() {
        platform::ResetVideo();
        pty.Resize(80, 25);
        terminal::Attach(pty.Near(), terminal::Encoding::Utf8, 25);
        Write(1, "Page 1 of 2");
        Write(25, "row twenty-five");
        terminal::Flush();
        pty.Drain();
    }
    static void Write(int row, std::string_view text) {
        platform::Locate(row, 1);
        platform::WriteText(text);
    }
    void TearDown() override {
        terminal::Detach();
        platform::ResetVideo();
    }
    PseudoTerminal pty;
};

TEST_F(Resize, BelowTheSmallestSizeANoticeAndNothingDrawn) {
    for (const auto& [columns, rows] : {std::pair{79, 25}, std::pair{80, 23}, std::pair{40, 10}}) {
        Start();
        pty.Resize(columns, rows);
        terminal::NoteResize();
        Write(5, "changed while small");
        terminal::Flush();
        const std::string sent = pty.Drain();
        EXPECT_NE(sent.find(Notice), std::string::npos) << columns << "x" << rows;
        EXPECT_EQ(sent.find("changed while small"), std::string::npos) << columns << "x" << rows;
        terminal::Flush();
        EXPECT_EQ(pty.Drain(), "") << "nothing more while it stays small";
    }
}

TEST_F(Resize, LargeEnoughAgainTheWholeScreenIsDrawnFromScreenMemory) {
    pty.Resize(60, 20);
    terminal::NoteResize();
    terminal::Flush();
    pty.Drain();
    Write(5, "changed while small");

    pty.Resize(100, 40);
    terminal::NoteResize();
    terminal::Flush();
    reliabilitytest::TerminalModel model(terminal::Encoding::Utf8);
    ASSERT_TRUE(model.Take(pty.Drain())) << model.Problem();
    std::string difference;
    EXPECT_TRUE(model.Shows(platform::TakeSnapshot(), platform::ScreenRows, difference))
        << difference;
}

TEST_F(Resize, TwentyFourRowsDrawsRowsOneToTwentyFour) {
    pty.Resize(80, 24);
    terminal::NoteResize();
    terminal::Flush();
    const std::string sent = pty.Drain();
    EXPECT_NE(sent.find("Page 1 of 2"), std::string::npos);
    EXPECT_EQ(sent.find("row twenty-five"), std::string::npos);
    EXPECT_EQ(sent.find("\x1b[25;"), std::string::npos);
}

TEST_F(Resize, UnchangedSizeAfterTheSignalRepaintsWithoutTheNotice) {
    terminal::NoteResize();
    terminal::Flush();
    const std::string sent = pty.Drain();
    EXPECT_EQ(sent.find(Notice), std::string::npos);
    EXPECT_NE(sent.find("Page 1 of 2"), std::string::npos);
}

}  // namespace
