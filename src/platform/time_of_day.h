// The time of day the clock starts from: the operating system's, or one handed in.
#pragma once

namespace platform {

struct TimeOfDay {
    int hours = 0;  // 0-23
    int minutes = 0;
    int seconds = 0;
};

TimeOfDay ReadTimeOfDay();
// Hands in the source of the time of day (a harness gives a fixed time); nullptr returns to the
// system clock.
void SetTimeOfDaySource(TimeOfDay (*source)());

}  // namespace platform
