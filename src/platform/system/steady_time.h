// The steady clock's time read straight from the system (CLOCK_MONOTONIC, the clock
// std::chrono::steady_clock reads), without the library's call in between: for the waits that
// read it at every wake-up of an idle door, where each piece of code touched costs more than
// the reading itself.
#pragma once

#include <time.h>

#include <chrono>

namespace platform {

inline std::chrono::steady_clock::time_point SteadyNow() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::chrono::steady_clock::time_point(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec)));
}

}  // namespace platform
