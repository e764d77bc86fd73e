// How long a kestrova-web connection is given to send each request, and from when it holds a
// place in its address group while it waits, on a clock the caller reads.
#pragma once

#include <chrono>

namespace web {

// A connection that has not sent a whole first request header by then is closed: it never
// opened a door.
inline constexpr auto RequestWait = std::chrono::seconds(10);
// A first request that comes in time (within this of the connection's start) holds no place in
// its group while it waits, so that many phones behind one address can load the page at once.
inline constexpr auto PromptRequestWait = std::chrono::seconds(2);
// A connection kept alive must send its next request whole within this, and may send this many
// in all (the last is answered with "Connection: close"), so no client holds one for long.
inline constexpr auto KeepAliveWait = std::chrono::seconds(5);
inline constexpr int RequestsPerConnection = 100;

// Where a connection stands at a time.
enum class RequestStanding {
    Answering,  // a request has come and is being answered: no wait runs
    Prompt,     // waiting for its first request, holding no place yet
    Held,       // waiting, and holding a place in its group
    TimedOut,   // its wait is over: it is closed
};

// One connection's waits for its requests. Times are given by the caller, so the server's
// clock (or a test's) decides.
class RequestWaits {
  public:
    using Clock = std::chrono::steady_clock;

    // From `now` the connection waits for a request: its first, or one more after an answer.
    void Wait(Clock::time_point now);
    // The request waited for has come (or its reading ended).
    void Came() {
        waiting_ = false;
        ++requests_;
    }

    // The request's header must be whole by then.
    Clock::time_point Deadline() const;
    // From then the wait holds a place in the group: at once for a connection kept alive.
    Clock::time_point HoldsFrom() const;
    RequestStanding At(Clock::time_point now) const;
    // Whether the answer to the request in hand may leave the connection open for another.
    bool MayKeepAlive() const { return requests_ < RequestsPerConnection; }
    int requests() const { return requests_; }

  private:
    Clock::time_point since_{};
    bool waiting_ = false;
    int requests_ = 0;  // come so far
};

}  // namespace web
