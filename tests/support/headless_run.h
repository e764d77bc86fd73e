// Runs the whole program on the headless backend with a script of keys, keeping a snapshot of
// the screen each time the program waits for a key; and helpers to read rows and colours.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame/settings.h"
#include "platform/terminal/key.h"
#include "platform/terminal/video.h"

namespace testsupport {

struct HeadlessRun {
    int status = -1;
    // The screen at each key wait, in order (the wait for key k sees snapshot k).
    std::vector<platform::ScreenSnapshot> atKeyWaits;
    // The screen when the program ended.
    platform::ScreenSnapshot final;
};

// Runs with a fixed time of day of 10:30:00 for the clock.
HeadlessRun RunHeadless(const frame::Settings& settings,
                        const std::vector<platform::keyboard::Key>& keys);

// The 80 characters of a row (1-based).
std::string Row(const platform::ScreenSnapshot& screen, int row);
// Characters `column` .. `column + width - 1` of a row.
std::string Text(const platform::ScreenSnapshot& screen, int row, int column, int width);
std::uint8_t Attribute(const platform::ScreenSnapshot& screen, int row, int column);
// True when every cell of the run has the attribute.
bool RunHasAttribute(const platform::ScreenSnapshot& screen, int row, int column, int width,
                     std::uint8_t attribute);

}  // namespace testsupport
