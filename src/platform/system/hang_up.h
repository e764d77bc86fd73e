// The hang-up request: set from signal handlers (SIGHUP, SIGTERM) and when the line fails, and
// read by every wait that must end at once when the caller's line has gone.
#pragma once

#include <atomic>
#include <cerrno>

namespace platform::hang_up {

namespace detail {
// Touched from signal handlers: a lock-free atomic only.
inline std::atomic<bool> requested{false};
inline std::atomic<bool> lineLost{false};
}  // namespace detail

// Async-signal-safe.
inline void Request() { detail::requested.store(true); }
// A fresh session: a hang-up asked for before belongs to the previous one.
inline void Clear() {
    detail::requested.store(false);
    detail::lineLost.store(false);
}

// The error that made a read or write of the caller's line fail: a link that stopped answering
// (the system gave up on data or probes unacknowledged, or the caller can no longer be
// reached) is a line lost, not a caller who hung up.
inline void NoteLineFailure(int error) {
    if (error == ETIMEDOUT || error == EHOSTUNREACH || error == ENETUNREACH || error == EHOSTDOWN)
        detail::lineLost.store(true);
}
inline bool LineLost() { return detail::lineLost.load(); }
inline bool Requested(std::memory_order order = std::memory_order_seq_cst) {
    return detail::requested.load(order);
}

}  // namespace platform::hang_up
