// The floor of an idle door: a program that only sleeps to the next whole second and writes as
// many bytes as a clock update (16) to standard output, for ever. What a door idle on a screen
// with the clock costs beyond this is the door's own.
#include <time.h>
#include <unistd.h>

int main() {
    static const char update[16] = {'\x1b', '[', '1', ';', '7', '1', 'H', '1',
                                    '2',    ':', '0', '0', ':', '0', '0', 'p'};
    timespec next{};
    clock_gettime(CLOCK_REALTIME, &next);
    for (;;) {
        next.tv_sec += 1;
        next.tv_nsec = 0;
        clock_nanosleep(CLOCK_REALTIME, TIMER_ABSTIME, &next, nullptr);
        if (write(1, update, sizeof update) < 0) return 0;
    }
}
