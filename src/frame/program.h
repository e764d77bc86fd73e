// The top of the program: start-up in its fixed order, the loop between the database menu and
// the work on one database, and the way out.
#pragma once

#include <deque>
#include <string>

#include "frame/settings.h"
#include "platform/terminal/keyboard.h"

namespace frame {

// Said on standard error (after "kestrova: ", with a full stop), with exit status 1, when
// standard output was closed at start and the screen would have gone there.
inline constexpr const char* ClosedOutputProblem =
    "standard output is closed, so there is no terminal to show the screen on";

// The exit status of a call the system had no room for (the door's second thread could not be
// started: a task limit reached), after the caller was told that the lines are busy; a board or
// kestrova-web may tell the caller so as well.
inline constexpr int NoRoomStatus = 3;

// The whole run on the real console (standard input and output, or the caller's socket).
// Returns the exit status. Standard input closed at start counts as a line already hung up.
int RunKestrova(const Settings& settings);

// The whole run on the headless backend with a script of keys; returns the exit status. The
// screen memory keeps the last screen for the caller to inspect.
// The observer (if any) is called at every key wait.
int RunKestrovaHeadless(const Settings& settings, std::deque<platform::keyboard::Key> keys,
                        platform::keyboard::KeyWaitObserver observer = {});

// Hands each subsystem the commands it offers but others carry out: the main menu's search and
// viewing, the long view's save and print.
void ConnectSubsystems();

// Start-up and the menu loop; leaves through Ending.
[[noreturn]] void StartUp(const Settings& settings);
void MenuLoop();

}  // namespace frame
