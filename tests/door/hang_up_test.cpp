// A caller who hangs up: the end of the line's input, SIGHUP or a read error ends the program
// from any key wait through Ending, with the clock removed and exit status 0.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include "criteria/main_menu.h"
#include "platform/system/process.h"
#include "platform/terminal/console.h"
#include "platform/terminal/video.h"
#include "screen/clock.h"
#include "screen/screen.h"

namespace {

using platform::keyboard::Key;

enum class Cause { EndOfInput, Signal, ReadError };

struct HangUpCase {
    const char* what;
    Cause cause;
    const char* typedAhead;  // keys the caller sent before the line went
    void (*wait)();
    int keysBeforeTheEnd;  // waits that still get a key
};

class HangUp : public ::testing::TestWithParam<HangUpCase> {
  protected:
    void SetUp() override {
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, line_), 0);
        platform::ResetVideo();
    }
    void TearDown() override {
        platform::console::CloseConsole();
        platform::console::OpenHeadlessConsole({});
        for (int fd : {line_[0], line_[1], directory_}) {
            if (fd >= 0) close(fd);
        }
        screen::PlaceClock(screen::NamedScreen::Off);
    }
    int line_[2] = {-1, -1};
    int directory_ = -1;
};

struct Outcome {
    int keys = 0;     // waits that returned a key
    int status = -1;  // the exit status, -1 while the program has not ended
};

// Runs the wait until the program ends, or for one wait more than the keys typed ahead.
Outcome WaitsUntilTheEnd(void (*wait)(), int keysBeforeTheEnd) {
    Outcome outcome;
    try {
        for (; outcome.keys <= keysBeforeTheEnd; ++outcome.keys) wait();
    } catch (const platform::ProgramEnd& end) {
        outcome.status = end.status;
    }
    return outcome;
}

TEST_P(HangUp, EndsThroughEndingWithStatusZeroAndTheClockRemoved) {
    const HangUpCase& c = GetParam();
    int input = line_[0];
    if (c.cause == Cause::ReadError) {
        directory_ = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);  // readable, every read fails
        input = directory_;
    }
    platform::console::OpenRealConsole(input, line_[0], platform::terminal::Encoding::Cp437, 25);
    screen::PlaceClock(screen::NamedScreen::DB);
    ASSERT_TRUE(screen::ClockInstalled());
    const std::string typed = c.typedAhead;
    ASSERT_EQ(write(line_[1], typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    if (c.cause == Cause::EndOfInput) {
        close(line_[1]);
        line_[1] = -1;
    } else if (c.cause == Cause::Signal) {
        raise(SIGHUP);
    }
    const Outcome outcome = WaitsUntilTheEnd(c.wait, c.keysBeforeTheEnd);
    EXPECT_EQ(outcome.keys, c.keysBeforeTheEnd);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_FALSE(screen::ClockInstalled());
}

void ForKey() { static_cast<void>(screen::WaitForKey()); }
void AnyKey() { screen::WaitAnyKey(); }
void MenuKey() { criteria::RunMainMenu(); }  // the main menu's own key wait

INSTANTIATE_TEST_SUITE_P(
    Causes, HangUp,
    ::testing::Values(HangUpCase{"endOfInputForKey", Cause::EndOfInput, "", ForKey, 0},
                      HangUpCase{"endOfInputAnyKey", Cause::EndOfInput, "", AnyKey, 0},
                      HangUpCase{"endOfInputMenuKey", Cause::EndOfInput, "", MenuKey, 0},
                      HangUpCase{"endOfInputAfterKeys", Cause::EndOfInput, "ab", ForKey, 2},
                      HangUpCase{"endOfInputAfterEscape", Cause::EndOfInput, "\x1b", ForKey, 1},
                      HangUpCase{"signalForKey", Cause::Signal, "", ForKey, 0},
                      HangUpCase{"signalAnyKey", Cause::Signal, "", AnyKey, 0},
                      HangUpCase{"signalWinsOverTypedKeys", Cause::Signal, "abc", ForKey, 0},
                      HangUpCase{"readErrorForKey", Cause::ReadError, "", ForKey, 0},
                      HangUpCase{"readErrorMenuKey", Cause::ReadError, "", MenuKey, 0}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
