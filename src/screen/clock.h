// The on-screen clock: a ticking 12-hour time of day in ten cells of the screen, placed by the
// name of the screen being shown, updated from the timer tick without touching cursor or colour.
#pragma once

#include <string>

#include "screen/state.h"

namespace screen {

// Records `shown` as the screen being shown and moves the clock to its place, or switches the
// clock off for NamedScreen::Off.
void PlaceClock(NamedScreen shown);

// One tick goes by, as the tick thread counts them: the tick of each whole second of the system
// clock (every 18th) adds a second and writes the time into its cells. (The tick thread hands the
// clock all the ticks since its last call at once, and calls it only on the tick that changes the
// second.)
void ClockTickUpdate();

// For tests and the frame: whether the tick handler is installed, and the text last built.
bool ClockInstalled();
std::string ClockText();

}  // namespace screen
