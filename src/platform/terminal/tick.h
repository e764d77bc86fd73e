// The timer tick: 18 ticks a second, kept to the whole seconds of the system clock (every 18th
// count falls on one), so that the clock's 18-tick second is a real second and every program on the
// machine that waits for the next second wakes at the same moment. The thread wakes only on the
// tick the installed handler asks for. Handlers are got and set like an interrupt vector.
#pragma once

#include <cstdint>
#include <limits>
#include <string>

#include "platform/system/problem.h"

namespace platform::tick {

inline constexpr int TicksPerSecond = 18;

using Count = std::int64_t;

// A handler's answer when nothing it does is due on any tick to come.
inline constexpr Count Never = std::numeric_limits<Count>::max();

// A handler is given the ticks counted so far, does what is due by then and returns the count
// at which it next has something to do (or Never); the thread sleeps until that tick. It may be
// called again before then (a new handler, a handler asked again), so what it does depends on
// the count it is given, never on how often it is called.
using Handler = Count (*)(Count ticks);

Handler GetHandler();
void SetHandler(Handler handler);  // nullptr: no handler

// The ticks counted so far. The multiples of 18 (TicksPerSecond) fall on the whole seconds of the
// system clock. Whenever a handler is installed where there was none, the count goes on from where
// it was or from up to 17 ticks more, so that they still do.
Count Ticks();

// The first count after `ticks` that falls on a whole second of the system clock.
constexpr Count NextWholeSecond(Count ticks) {
    const Count into = ticks % TicksPerSecond;
    return ticks - (into < 0 ? into + TicksPerSecond : into) + TicksPerSecond;
}

// The installed handler's next tick changed: it is called at once to say when it is due.
void AskHandlerAgain();

// Real backend: start and stop the tick thread (it sleeps while no handler is installed).
// Starting says why when the system has no room for another thread (a task limit reached:
// Busy); no problem when the thread runs.
MaybeProblem StartTicking();
void StopTicking();

}  // namespace platform::tick
