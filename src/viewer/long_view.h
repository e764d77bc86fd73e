// The long view: the homes of the last search one at a time on their two pages, with the home
// number and a command line below, moving, turning the page, going to a number, saving, printing.
#pragma once

#include "viewer/state.h"

namespace viewer {

void ShowLongView();

// The command line of row 23 in the current command set's wording (also written again after a
// save's or a print's message).
void WriteLongViewCommandLine();

}  // namespace viewer
