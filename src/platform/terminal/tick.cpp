// The timer tick thread: ticks counted on absolute deadlines from one start (no drift), the
// thread asleep until the tick the handler asked for, or on a condition variable while no handler
// is installed or none of its ticks is due.
#include "platform/terminal/tick.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace platform::tick {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto TickPeriod = std::chrono::nanoseconds(1'000'000'000 / TicksPerSecond);

// Ticks are counted as `countAtStart` plus the whole periods since `start`.
struct Timeline {
    Clock::time_point start = Clock::now();
    Count countAtStart = 0;
};

std::atomic<Handler> installed{nullptr};
std::mutex tickMutex;
std::condition_variable tickWake;
std::thread tickThread;
Timeline timeline;
bool stopping = false;
bool askAgain = false;

Count CountAtLocked(Clock::time_point when) {
    return timeline.countAtStart + (when - timeline.start) / TickPeriod;
}

Clock::time_point TimeOfLocked(Count ticks) {
    return timeline.start + (ticks - timeline.countAtStart) * TickPeriod;
}

// Ticking goes on from `ticks`, the next tick one period from now.
void RestartLocked(Count ticks) { timeline = Timeline{Clock::now(), ticks}; }

// After a wait that ended at or after the tick `due`: the count now. A wake-up more than a second
// late (the machine was suspended) counts only up to `due` and ticks on from there.
Count CountAfterWaitLocked(Count due) {
    const Count now = CountAtLocked(Clock::now());
    if (now <= due + TicksPerSecond) return std::max(now, due);
    RestartLocked(due);
    return due;
}

// Sleeps until the tick `due`, a change of handler or a stop; returns the count then.
Count SleepUntilLocked(std::unique_lock<std::mutex>& lock, Count due) {
    auto woken = [] { return stopping || askAgain; };
    if (due == Never) {
        tickWake.wait(lock, woken);
        return CountAtLocked(Clock::now());
    }
    if (tickWake.wait_until(lock, TimeOfLocked(due), woken)) return CountAtLocked(Clock::now());
    return CountAfterWaitLocked(due);
}

void TickLoop() {
    std::unique_lock lock(tickMutex);
    Count ticks = CountAtLocked(Clock::now());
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
            ticks = CountAtLocked(Clock::now());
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
            RestartLocked(CountAtLocked(Clock::now()));
        installed.store(handler);
        askAgain = true;
    }
    tickWake.notify_all();
}

Count Ticks() {
    std::lock_guard lock(tickMutex);
    return CountAtLocked(Clock::now());
}

void AskHandlerAgain() {
    {
        std::lock_guard lock(tickMutex);
        askAgain = true;
    }
    tickWake.notify_all();
}

void StartTicking() {
    std::lock_guard lock(tickMutex);
    if (tickThread.joinable()) return;
    stopping = false;
    tickThread = std::thread(TickLoop);
}

void StopTicking() {
    {
        std::lock_guard lock(tickMutex);
        if (!tickThread.joinable()) return;
        stopping = true;
    }
    tickWake.notify_all();
    tickThread.join();
}

}  // namespace platform::tick
