// The frame's state in one place: what the display set-up looks at, and the call log's record.
// One assignment (State = {}) sets it afresh.
#pragma once

#include <string>

#include "frame/call_log.h"
#include "frame/settings.h"

namespace frame {

// What the off-line detection looks at: the command line's choice and the environment.
struct DisplayFacts {
    DisplayChoice choice = DisplayChoice::Detect;
    bool noColorSet = false;  // NO_COLOR present and not empty
    bool termSet = false;
    std::string term;
    int columns = 80;
};

struct FrameState {
    DisplayFacts currentDisplayFacts;
    CallLogState callLog;
};

inline FrameState State;

}  // namespace frame
