// The run mode: stand-alone on the operator's PC, or a door started by a bulletin board for a
// caller. Fixed at start-up for the whole run.
#pragma once

namespace screen {

enum class RunMode { Offline, Online };

inline RunMode CurrentRunMode = RunMode::Offline;

inline bool IsOnline() { return CurrentRunMode == RunMode::Online; }

}  // namespace screen
