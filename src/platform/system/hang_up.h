// The hang-up request: set from signal handlers (SIGHUP, SIGTERM) and when the line fails, and
// read by every wait that must end at once when the caller's line has gone.
#pragma once

#include <atomic>

namespace platform::hang_up {

namespace detail {
// Touched from signal handlers: a lock-free atomic only.
inline std::atomic<bool> requested{false};
}  // namespace detail

// Async-signal-safe.
inline void Request() { detail::requested.store(true); }
// A fresh session: a hang-up asked for before belongs to the previous one.
inline void Clear() { detail::requested.store(false); }
inline bool Requested(std::memory_order order = std::memory_order_seq_cst) {
    return detail::requested.load(order);
}

}  // namespace platform::hang_up
