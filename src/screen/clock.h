// The on-screen clock: a ticking 12-hour time of day in ten cells of the screen, placed by the
// name of the screen being shown, updated from the timer tick without touching cursor or colour.
#pragma once

#include <cstdint>
#include <string>

#include "screen/state.h"

namespace screen {

// Moves the clock to the place of ScreenName, or switches it off.
void PlaceClock();

// switchValue 1: on at the 1-based row and column with the attribute; 0: off; others: nothing.
void SetClock(std::int16_t row, std::int16_t column, std::int16_t attribute, std::int16_t page,
              std::int16_t switchValue);

// The tick update: every 18th call adds a second and writes the time into its cells.
void ClockTickUpdate();

// For tests and the frame: whether the tick handler is installed, and the text last built.
bool ClockInstalled();
std::string ClockText();

}  // namespace screen
