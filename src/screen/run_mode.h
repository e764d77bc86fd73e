// The run mode: stand-alone on the operator's PC, or a door started by a bulletin board for a
// caller. Fixed at start-up for the whole run (kept in the screen state).
#pragma once

#include "screen/state.h"

namespace screen {

inline bool IsOnline() { return State.currentRunMode == RunMode::Online; }

}  // namespace screen
