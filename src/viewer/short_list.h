// The short list: the homes of the last search one line each, 19 lines to a screen.
#pragma once

#include <string>

#include "database/listing_files.h"

namespace viewer {

// The 78-character line of home `number` (its position in the match list).
std::string ShortListLine(int number, const database::HomeRecord& record);

void ShowShortList();

}  // namespace viewer
