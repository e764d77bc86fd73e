// Display set-up: colour or monochrome, decided once at start-up. Off-line from what the terminal
// can show (or the command line); on-line the caller is asked.
#pragma once

#include <cstdint>
#include <string>

#include "frame/settings.h"
#include "frame/state.h"

namespace frame {

// Fills the facts from the settings and the process environment.
DisplayFacts ReadDisplayFacts(const Settings& settings, int columns);

// Adapter codes: 0 monochrome, 1 colour, 2 EGA, 3 VGA. A terminal able to show colour counts as
// the colour adapter of today (3); one that cannot as the monochrome adapter (0).
void DetectAdapter(std::int16_t& adapterCode, std::uint8_t& columns);

// True for terminal types that cannot show colour.
bool MonochromeTerminalType(const std::string& term);

void DisplaySetUp();

}  // namespace frame
