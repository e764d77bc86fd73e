// The operating system's time of day, replaceable by tests.
#pragma once

namespace platform {

struct TimeOfDay {
    int hours = 0;  // 0-23
    int minutes = 0;
    int seconds = 0;
};

TimeOfDay ReadTimeOfDay();
// Tests: a fixed source; nullptr returns to the system clock.
void SetTimeOfDaySource(TimeOfDay (*source)());

}  // namespace platform
