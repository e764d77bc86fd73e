// The screen subsystem's state in one place: the run mode, the monitor kind, the command set,
// the last key and the clock's screen. One assignment (State = {}) sets it afresh; every screen
// writes screen::State.lastKey and the like where it uses them.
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
    // The key most recently returned by WaitForKey (a blank for a terminal escape sequence), or
    // no key while a wait is going on.
    Key lastKey;
    NamedScreen screenName = NamedScreen::Off;
};

inline ScreenState State;

}  // namespace screen
