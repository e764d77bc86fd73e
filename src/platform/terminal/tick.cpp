// The timer tick thread: ticks counted on absolute deadlines from one start (no drift), the
// thread asleep in poll(2) until the tick the handler asked for, or for as long as no handler is
// installed or none of its ticks is due; a byte on its wake pipe wakes it sooner.
#include "platform/terminal/tick.h"

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "platform/system/wake_pipe.h"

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
WakePipe tickWakePipe;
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

// Sleeps in poll(2) without the lock until `deadline` (none: until woken) or a byte on the wake
// pipe. True when the deadline passed. A poll rather than a condition variable: an idle door's
// tick thread wakes once a second, and this way a wake-up costs one system call, not three.
bool PollUntil(std::unique_lock<std::mutex>& lock, const Clock::time_point* deadline) {
    timespec timeout{};
    if (deadline != nullptr) {
        const auto left = std::max(*deadline - Clock::now(), Clock::duration::zero());
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
        timeout.tv_sec = static_cast<std::time_t>(seconds.count());
        timeout.tv_nsec = static_cast<long>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(left - seconds).count());
    }
    pollfd entry{tickWakePipe.ReadEnd(), POLLIN, 0};
    lock.unlock();
    const int ready = ppoll(&entry, 1, deadline != nullptr ? &timeout : nullptr, nullptr);
    if (ready > 0) tickWakePipe.Drain();
    lock.lock();
    return ready == 0;
}

// Sleeps until the tick `due`, a change of handler or a stop; returns the count then.
Count SleepUntilLocked(std::unique_lock<std::mutex>& lock, Count due) {
    const Clock::time_point deadline = due == Never ? Clock::time_point::max() : TimeOfLocked(due);
    for (;;) {
        if (stopping || askAgain) return CountAtLocked(Clock::now());
        const bool passed = PollUntil(lock, due == Never ? nullptr : &deadline);
        if (stopping || askAgain) return CountAtLocked(Clock::now());
        if (passed || (due != Never && Clock::now() >= deadline)) return CountAfterWaitLocked(due);
    }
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
    tickWakePipe.Wake();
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
    tickWakePipe.Wake();
}

std::string StartTicking() {
    std::lock_guard lock(tickMutex);
    if (tickThread.joinable()) return {};
    if (!tickWakePipe.Open()) return {};  // no thread, no ticks: the clock stays still
    stopping = false;
    try {
        tickThread = std::thread(TickLoop);
    } catch (const std::system_error& failure) {
        return "cannot start the clock's thread: " + failure.code().message();
    }
    return {};
}

void StopTicking() {
    {
        std::lock_guard lock(tickMutex);
        if (!tickThread.joinable()) return;
        stopping = true;
    }
    tickWakePipe.Wake();
    tickThread.join();
}

}  // namespace platform::tick
