// The screen subsystem's state in one place: the run mode, the monitor kind, the command set,
// the last keys and the clock's screen. One assignment (State = {}) sets it afresh; the names
// below are the ones the screens use.
#pragma once

#include <string>

namespace screen {

// Stand-alone on the operator's PC, or a door started by a bulletin board for a caller.
enum class RunMode { Offline, Online };

// The monitor found at start-up; Unset (before the display set-up) draws like Color.
enum class Monitor { Unset, Color, Mono };

enum class CommandSet { ArrowSet, LetterSet };

// The screen whose place the clock takes, or Off.
enum class NamedScreen { Off, DB, Main, Long };

struct ScreenState {
    RunMode CurrentRunMode = RunMode::Offline;  // fixed at start-up for the whole run
    Monitor MonitorKind = Monitor::Unset;
    CommandSet ActiveCommandSet = CommandSet::ArrowSet;
    // The key most recently returned by WaitForKey: one character, a zero and a scan code for
    // the cursor keys, or a single blank for a terminal escape sequence.
    std::string LastKey;
    std::string MenuKey;  // the main menu's own copy of the last key
    NamedScreen ScreenName = NamedScreen::Off;
};

inline ScreenState State;

inline RunMode& CurrentRunMode = State.CurrentRunMode;
inline Monitor& MonitorKind = State.MonitorKind;
inline CommandSet& ActiveCommandSet = State.ActiveCommandSet;
inline std::string& LastKey = State.LastKey;
inline std::string& MenuKey = State.MenuKey;
inline NamedScreen& ScreenName = State.ScreenName;

}  // namespace screen
