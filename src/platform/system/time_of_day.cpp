// The time of day from the system's local clock, or from a test's source.
#include "platform/system/time_of_day.h"

#include <algorithm>
#include <atomic>
#include <ctime>

namespace platform {
namespace {
// Reads the local clock through localtime_r, with an atomic override that replaces only
// ReadTimeOfDay's result.
std::atomic<TimeOfDay (*)()> testSource{nullptr};
}

TimeOfDay ReadTimeOfDay() {
    // One load serves both test and call, so a concurrent reset to nullptr cannot come between
    // them.
    if (auto source = testSource.load()) return source();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // A leap second's tm_sec of 60 becomes 59.
    return TimeOfDay{local.tm_hour, local.tm_min, std::min(local.tm_sec, 59)};
}

DateAndTime ReadDateAndTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0: 124 and 0 give 2024 and 1.
    return DateAndTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                       TimeOfDay{local.tm_hour, local.tm_min, std::min(local.tm_sec, 59)}};
}

void SetTimeOfDaySource(TimeOfDay (*source)()) { testSource.store(source); }

}  // namespace platform
