// What the short list and the long view share: reading the home at a position of the match
// list, the number forms they write, and the message past the last home.
#pragma once

#include <string>
#include <string_view>

#include "database/listing_files.h"
#include "screen/key_prompts.h"

namespace viewer {

// Home record of match-list position `position` (1 to the list's length). A home whose record
// lies beyond the end of the home file reads as a blank record, so nothing of the home shown
// before it stays on screen.
database::HomeRecord ReadMatchedHome(int position);

// A number written on its own: a blank in the sign position (or "-"), the digits, one blank.
std::string StandaloneNumber(int value);

// Row 23's message when the user asks for more homes after the last one.
inline constexpr std::string_view AllDisplayedText =
    "All homes have been displayed for this Search.       ";
inline constexpr std::string_view AllDisplayedMessage =
    screen::Joined<AllDisplayedText, screen::PressAnyKeyCapitals>;

}  // namespace viewer
