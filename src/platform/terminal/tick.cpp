// The timer tick thread: ticks counted on absolute deadlines from one start (no drift), the
// thread asleep until the tick the handler asked for, or for as long as no handler is installed
// or none of its ticks is due; a post of its wake semaphore wakes it sooner. The ticks keep
// to the whole seconds of the system clock, as a machine's timer does for all its programs: every
// door on a machine that waits for the next second wakes at the same moment as the others, and
// the system serves those wake-ups together, each for less than it costs alone.
#include "platform/terminal/tick.h"

#include <semaphore.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "platform/system/steady_time.h"

namespace platform::tick {
namespace {

using Clock = std::chrono::steady_clock;

constexpr Count NanosecondsPerSecond = 1'000'000'000;

// The ticks of `elapsed` (negative before the start): 18 to the second, the first of each on the
// second itself.
[[gnu::hot]] Count TicksIn(Clock::duration elapsed) {
    const auto seconds = std::chrono::floor<std::chrono::seconds>(elapsed);
    const Count rest =
        std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed - seconds).count();
    return seconds.count() * TicksPerSecond + rest * TicksPerSecond / NanosecondsPerSecond;
}

// How long after a whole second the tick `ticks` ticks on from it comes (TicksIn's inverse: the
// first nanosecond that counts it).
[[gnu::hot]] Clock::duration TimeOfTicks(Count ticks) {
    const Count seconds =
        ticks >= 0 ? ticks / TicksPerSecond : -((-ticks + TicksPerSecond - 1) / TicksPerSecond);
    const Count rest = ticks - seconds * TicksPerSecond;
    return std::chrono::duration_cast<Clock::duration>(
        std::chrono::seconds(seconds) +
        std::chrono::nanoseconds((rest * NanosecondsPerSecond + TicksPerSecond - 1) /
                                 TicksPerSecond));
}

// Ticks are counted as `countAtStart` plus the ticks since `start`, a whole second of the system
// clock, and `countAtStart` is a multiple of 18: every multiple of 18 falls on a whole second.
struct Timeline {
    Clock::time_point start;
    Count countAtStart = 0;
};

// Ticking goes on from `ticks` or, to keep to the whole seconds, from up to 17 ticks more.
Timeline TimelineFrom(Count ticks) {
    const Clock::time_point now = SteadyNow();
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    const auto intoSecond = sinceEpoch - std::chrono::floor<std::chrono::seconds>(sinceEpoch);
    const Clock::time_point second = now - std::chrono::duration_cast<Clock::duration>(intoSecond);
    const Count wanted = ticks - TicksIn(now - second);
    const Count aligned = wanted <= 0
                              ? -(-wanted / TicksPerSecond) * TicksPerSecond
                              : (wanted + TicksPerSecond - 1) / TicksPerSecond * TicksPerSecond;
    return Timeline{second, aligned};
}

std::atomic<Handler> installed{nullptr};
std::mutex tickMutex;
// Posted after a flag is set under the lock, so that a post before the thread sleeps is kept for
// its wait. Never destroyed: the thread may still wait on it while the program ends.
struct WakeSemaphore {
    sem_t semaphore{};
    WakeSemaphore() { sem_init(&semaphore, 0, 0); }
    void Post() { sem_post(&semaphore); }
};
WakeSemaphore tickWake;
std::thread tickThread;
Timeline timeline = TimelineFrom(0);
bool stopping = false;
bool askAgain = false;

[[gnu::hot]] Count CountAtLocked(Clock::time_point when) {
    return timeline.countAtStart + TicksIn(when - timeline.start);
}

[[gnu::hot]] Clock::time_point TimeOfLocked(Count ticks) {
    return timeline.start + TimeOfTicks(ticks - timeline.countAtStart);
}

void RestartLocked(Count ticks) { timeline = TimelineFrom(ticks); }

// After a wait that ended at `now`, at or after the tick `due`: the count now. A wake-up more
// than a second late (the program was stopped) counts only up to `due` and ticks on from there
// (from the next whole second's count at most).
[[gnu::hot]] Count CountAfterWaitLocked(Count due, Clock::time_point now) {
    const Count count = CountAtLocked(now);
    if (count <= due + TicksPerSecond) return std::max(count, due);
    RestartLocked(due);
    return due;
}

// Sleeps without the lock until `deadline` (none: until woken), a post of the wake semaphore or
// a signal. The wait is for an absolute time of the steady clock, the tick's own: one system call
// a wake-up (a timed futex wait), no descriptor looked up, and one moment for all the doors that
// wait for the same second. (A condition variable costs a futex wake besides at every time-out,
// a poll on a wake pipe the look-up of its descriptor.)
[[gnu::hot]] void WaitUntil(std::unique_lock<std::mutex>& lock, const Clock::time_point* deadline) {
    timespec until{};
    if (deadline != nullptr) {
        const auto sinceEpoch = deadline->time_since_epoch();
        const auto seconds = std::chrono::floor<std::chrono::seconds>(sinceEpoch);
        until.tv_sec = static_cast<std::time_t>(seconds.count());
        until.tv_nsec = static_cast<long>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch - seconds).count());
    }
    lock.unlock();
    const int woken = deadline != nullptr
                          ? sem_clockwait(&tickWake.semaphore, CLOCK_MONOTONIC, &until)
                          : sem_wait(&tickWake.semaphore);
    if (woken == 0) {
        while (sem_trywait(&tickWake.semaphore) == 0) {
        }  // one wake-up answers every post so far
    }
    lock.lock();
}

// Sleeps until the tick `due`, a change of handler or a stop; returns the count then. Whether
// the deadline passed is told by the clock read once after the wait (the count needs it), not by
// the wait's errno.
[[gnu::hot]] Count SleepUntilLocked(std::unique_lock<std::mutex>& lock, Count due) {
    const Clock::time_point deadline = due == Never ? Clock::time_point::max() : TimeOfLocked(due);
    for (;;) {
        if (stopping || askAgain) return CountAtLocked(SteadyNow());
        WaitUntil(lock, due == Never ? nullptr : &deadline);
        if (stopping || askAgain) return CountAtLocked(SteadyNow());
        if (due == Never) continue;
        const Clock::time_point now = SteadyNow();
        if (now >= deadline) return CountAfterWaitLocked(due, now);
    }
}

[[gnu::hot]] void TickLoop() {
    std::unique_lock lock(tickMutex);
    Count ticks = CountAtLocked(SteadyNow());
    while (!stopping) {
        askAgain = false;
        const Handler handler = installed.load();
        if (handler == nullptr) {
            ticks = SleepUntilLocked(lock, Never);
            continue;
        }
        lock.unlock();
        const Count due = handler(ticks);
        lock.lock();
        if (askAgain) {
            ticks = CountAtLocked(SteadyNow());
            continue;
        }
        ticks = SleepUntilLocked(lock, std::max(due, ticks + 1));
    }
}

}  // namespace

Handler GetHandler() { return installed.load(); }

void SetHandler(Handler handler) {
    {
        std::lock_guard lock(tickMutex);
        if (installed.load() == nullptr && handler != nullptr)
            RestartLocked(CountAtLocked(SteadyNow()));
        installed.store(handler);
        askAgain = true;
    }
    tickWake.Post();
}

Count Ticks() {
    std::lock_guard lock(tickMutex);
    return CountAtLocked(SteadyNow());
}

void AskHandlerAgain() {
    {
        std::lock_guard lock(tickMutex);
        askAgain = true;
    }
    tickWake.Post();
}

MaybeProblem StartTicking() {
    std::lock_guard lock(tickMutex);
    if (tickThread.joinable()) return {};
    stopping = false;
    try {
        tickThread = std::thread(TickLoop);
    } catch (const std::system_error& failure) {
        return SystemProblem(failure.code().value(),
                             "cannot start the clock's thread: " + failure.code().message());
    }
    return {};
}

void StopTicking() {
    {
        std::lock_guard lock(tickMutex);
        if (!tickThread.joinable()) return;
        stopping = true;
    }
    tickWake.Post();
    tickThread.join();
}

}  // namespace platform::tick
