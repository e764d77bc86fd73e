// The timer tick thread: 18 ticks a second on absolute deadlines (no drift), sleeping on a
// condition variable while no handler is installed.
#include "platform/tick.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace platform::tick {
namespace {

// Runs one loop thread that sleeps to each deadline, then calls the installed function pointer.
// The pointer is atomic, so it can be read without a lock, but it and the stop flag are written
// under tickMutex so that a loop about to sleep can't miss the change.
std::atomic<Handler> installed{nullptr};
std::mutex tickMutex;
std::condition_variable tickWake;
std::thread tickThread;
bool stopping = false;

// Whole nanoseconds: 1,000,000,000 / 18 is cut to 55,555,555.
constexpr auto TickPeriod = std::chrono::nanoseconds(1'000'000'000 / TicksPerSecond);

void TickLoop() {
    std::unique_lock lock(tickMutex);
    auto deadline = std::chrono::steady_clock::now() + TickPeriod;
    while (!stopping) {
        if (installed.load() == nullptr) {
            tickWake.wait(lock, [] { return stopping || installed.load() != nullptr; });
            deadline = std::chrono::steady_clock::now() + TickPeriod;
            continue;
        }
        // True only when stopping; a handler change wakes the wait, which then resumes to the same
        // deadline.
        if (tickWake.wait_until(lock, deadline, [] { return stopping; })) break;
        deadline += TickPeriod;
        const auto now = std::chrono::steady_clock::now();
        // A short lag is made up by ticks run without waiting; a lag of over 18 periods is
        // dropped.
        if (now > deadline + TickPeriod * TicksPerSecond) deadline = now + TickPeriod;  // suspended
        if (Handler handler = installed.load()) {
            // The handler may call SetHandler, which takes this same mutex.
            lock.unlock();
            handler();
            lock.lock();
        }
    }
}

}  // namespace

Handler GetHandler() { return installed.load(); }

void SetHandler(Handler handler) {
    {
        std::lock_guard lock(tickMutex);
        installed.store(handler);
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
    // Joined outside the lock, since the loop must retake it to leave its wait.
    tickThread.join();
}

void TickNow() {
    if (Handler handler = installed.load()) handler();
}

}  // namespace platform::tick
