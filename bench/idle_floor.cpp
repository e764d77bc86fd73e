// The floor of an idle door: a program that only sleeps to the next whole second and writes as
// many bytes as a clock update (16) to standard output, for ever. What a door idle on a screen
// with the clock costs beyond this is the door's own.
//
// IDLE_FLOOR_PHASES (for measuring what the moment of the wake-ups costs; ignores its arguments,
// so a pairing script may start it as it starts a door): unset, every whole second of the
// system clock, so that all the floors wake together; "own", once a second at the moment it
// started, so that floors started at different moments wake at different ones; a number N, at
// the first of N moments a second (whole seconds of the steady clock and the Nths between) after
// it started.
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

namespace {

constexpr long NanosecondsPerSecond = 1'000'000'000;

// The moment within each second to wake at, on the clock the floor sleeps by.
long PhaseFromStart(const char* phases, long startNanoseconds) {
    if (strcmp(phases, "own") == 0) return startNanoseconds;
    const long count = atol(phases);
    if (count <= 0) return 0;
    const long period = NanosecondsPerSecond / count;
    const long next = (startNanoseconds / period + 1) * period;
    return next >= NanosecondsPerSecond ? 0 : next;
}

}  // namespace

int main() {
    static const char update[16] = {'\x1b', '[', '1', ';', '7', '1', 'H', '1',
                                    '2',    ':', '0', '0', ':', '0', '0', 'p'};
    const char* phases = getenv("IDLE_FLOOR_PHASES");
    const clockid_t clock = phases == nullptr ? CLOCK_REALTIME : CLOCK_MONOTONIC;
    timespec next{};
    clock_gettime(clock, &next);
    const long phase = phases == nullptr ? 0 : PhaseFromStart(phases, next.tv_nsec);
    for (;;) {
        next.tv_sec += 1;
        next.tv_nsec = phase;
        clock_nanosleep(clock, TIMER_ABSTIME, &next, nullptr);
        if (write(1, update, sizeof update) < 0) return 0;
    }
}
