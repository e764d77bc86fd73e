// The headless run harness for screen tests.
#include "support/headless_run.h"

#include <deque>

#include "frame/program.h"
#include "platform/system/time_of_day.h"
#include "platform/terminal/keyboard.h"

namespace testsupport {
namespace {

// Runs the program on a list of scripted keys and keeps its screens, which the other functions
// then read by row and column. The clock is fixed at 10:30:00 before the program starts, so that a
// time on the screen is the same in each run, and the source is reset after it returns.
platform::TimeOfDay FixedTime() { return platform::TimeOfDay{10, 30, 0}; }

}  // namespace

HeadlessRun RunHeadless(const frame::Settings& settings,
                        const std::vector<platform::keyboard::Key>& keys) {
    HeadlessRun run;
    platform::SetTimeOfDaySource(FixedTime);
    run.status = frame::RunKestrovaHeadless(settings, {keys.begin(), keys.end()}, [&run] {
        // One snapshot per key wait, in order.
        run.atKeyWaits.push_back(platform::TakeSnapshot());
    });
    run.final = platform::TakeSnapshot();
    platform::SetTimeOfDaySource(nullptr);
    return run;
}

std::string Row(const platform::ScreenSnapshot& screen, int row) {
    return Text(screen, row, 1, platform::ScreenColumns);
}

std::string Text(const platform::ScreenSnapshot& screen, int row, int column, int width) {
    std::string text;
    // Stops at the right edge, so the text can be shorter than width.
    for (int c = column; c < column + width && c <= platform::ScreenColumns; ++c) {
        text += static_cast<char>(
            screen.cells[(row - 1) * platform::ScreenColumns + (c - 1)].character);
    }
    return text;
}

std::uint8_t Attribute(const platform::ScreenSnapshot& screen, int row, int column) {
    // Rows and columns count from 1, cells from 0.
    return screen.cells[(row - 1) * platform::ScreenColumns + (column - 1)].attribute;
}

bool RunHasAttribute(const platform::ScreenSnapshot& screen, int row, int column, int width,
                     std::uint8_t attribute) {
    for (int c = column; c < column + width; ++c) {
        if (Attribute(screen, row, c) != attribute) return false;
    }
    return true;
}

}  // namespace testsupport
