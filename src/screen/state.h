// The screen subsystem's state in one place: the run mode, the monitor kind, the command set
// and the clock's screen. One assignment (State = {}) sets it afresh. Keys are not kept here:
// each key wait gives its key to the screen that waited.
#pragma once

#include "platform/terminal/key.h"

namespace screen {

using platform::keyboard::Key;

// Stand-alone on the operator's PC, or a door started by a bulletin board for a caller.
enum class RunMode { Offline, Online };

// The monitor found at start-up; Unset (before the display set-up) draws like Color.
enum class Monitor { Unset, Color, Mono };

enum class CommandSet { ArrowSet, LetterSet };

// The screen whose place the clock takes, or Off.
enum class NamedScreen { Off, DB, Main, Long };

struct ScreenState {
    RunMode currentRunMode = RunMode::Offline;  // fixed at start-up for the whole run
    Monitor monitorKind = Monitor::Unset;
    CommandSet activeCommandSet = CommandSet::ArrowSet;
    NamedScreen screenName = NamedScreen::Off;
};

inline ScreenState State;

}  // namespace screen
