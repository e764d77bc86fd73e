// The time of day the clock starts from: the operating system's, or one handed in.
#pragma once

namespace platform {

struct TimeOfDay {
    int hours = 0;  // 0-23
    int minutes = 0;
    int seconds = 0;
};

// A moment of the local calendar, for the lines of a log.
struct DateAndTime {
    int year = 1970;
    int month = 1;  // 1-12
    int day = 1;
    TimeOfDay time;
};

TimeOfDay ReadTimeOfDay();
// The local date and time now, from the system clock (never from a handed-in source).
DateAndTime ReadDateAndTime();
// Hands in the source of the time of day (a harness gives a fixed time); nullptr returns to the
// system clock.
void SetTimeOfDaySource(TimeOfDay (*source)());

}  // namespace platform
