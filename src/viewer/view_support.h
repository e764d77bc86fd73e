// What the short list and the long view share: reading the home at a position of the match
// list, and the number forms they write.
#pragma once

#include <string>

#include "database/listing_files.h"

namespace viewer {

// Home record of match-list position `position` (1 to the list's length). A home whose record
// lies beyond the end of the home file reads as a blank record, so nothing of the home shown
// before it stays on screen.
database::HomeRecord ReadMatchedHome(int position);

// A number written on its own: a blank in the sign position (or "-"), the digits, one blank.
std::string StandaloneNumber(int value);

}  // namespace viewer
