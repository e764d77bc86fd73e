// The timer tick: a thread that calls the installed tick handler 18 times a second, so that the
// clock's 18-tick second is a real second. Handlers are got and set like an interrupt vector.
#pragma once

namespace platform::tick {

inline constexpr int TicksPerSecond = 18;

using Handler = void (*)();

Handler GetHandler();
void SetHandler(Handler handler);  // nullptr: no handler

// Real backend: start and stop the tick thread (it sleeps while no handler is installed).
void StartTicking();
void StopTicking();

// Tests: run the installed handler once on the calling thread.
void TickNow();

}  // namespace platform::tick
