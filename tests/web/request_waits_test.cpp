// A connection's waits for its requests on a clock the test moves: a first request has 10 s and
// holds no place for its first 2 s; a connection kept alive holds one at once and has 5 s.
#include "web/request_waits.h"

#include <gtest/gtest.h>

#include <vector>

namespace web {
namespace {

using Clock = RequestWaits::Clock;
using std::chrono::milliseconds;

// Wait begins a wait at the event's time, Came ends it, and Look asks for the standing without
// changing the waits.
enum class Step { Wait, Came, Look };

struct WaitEvent {
    long long atMs;  // from the connection's start
    Step step;
    RequestStanding standing;  // for Look: where the connection stands then
};

struct WaitCase {
    const char* name;
    std::vector<WaitEvent> events;
};

// This is a real standing, not a wildcard: a Look given it would assert Answering. It works as a
// filler because the Wait and Came steps never read the field.
constexpr RequestStanding Any = RequestStanding::Answering;  // not looked at

// Limits belong to the later state: at 1999 ms a first request is still Prompt, at 2000 Held, at
// 10000 TimedOut. In the last case the wait begun at 200 would have ended at 5200, but the request
// came at 4000. The Look at 5200 therefore expects Held, and the wait begun at 4100 runs out at
// 9100.
const WaitCase WaitCases[] = {
    {"a first request holds no place for 2 s, and has 10 s",
     {{0, Step::Wait, Any},
      {0, Step::Look, RequestStanding::Prompt},
      {1999, Step::Look, RequestStanding::Prompt},
      {2000, Step::Look, RequestStanding::Held},
      {9999, Step::Look, RequestStanding::Held},
      {10000, Step::Look, RequestStanding::TimedOut}}},
    {"a first request that comes in time is answered holding nothing, with no wait",
     {{0, Step::Wait, Any},
      {1500, Step::Came, Any},
      {1500, Step::Look, RequestStanding::Answering},
      {60000, Step::Look, RequestStanding::Answering}}},
    {"kept alive, a connection holds its place at once and has 5 s from its answer",
     {{0, Step::Wait, Any},
      {300, Step::Came, Any},
      {800, Step::Wait, Any},
      {800, Step::Look, RequestStanding::Held},
      {5799, Step::Look, RequestStanding::Held},
      {5800, Step::Look, RequestStanding::TimedOut}}},
    {"each wait of a connection kept alive runs from its own answer",
     {{0, Step::Wait, Any},
      {100, Step::Came, Any},
      {200, Step::Wait, Any},
      {4000, Step::Came, Any},
      {4100, Step::Wait, Any},
      {5200, Step::Look, RequestStanding::Held},
      {9099, Step::Look, RequestStanding::Held},
      {9100, Step::Look, RequestStanding::TimedOut}}},
};

// One RequestWaits lives through a whole case, since whether a wait is the connection's first
// decides its times.
TEST(RequestWaitsTest, AConnectionWaitsHoldsAndTimesOutOnItsOwnTimes) {
    const Clock::time_point start = Clock::now();
    for (const WaitCase& c : WaitCases) {
        SCOPED_TRACE(c.name);
        RequestWaits waits;
        for (const WaitEvent& event : c.events) {
            SCOPED_TRACE(event.atMs);
            const Clock::time_point now = start + milliseconds(event.atMs);
            if (event.step == Step::Wait) {
                waits.Wait(now);
            } else if (event.step == Step::Came) {
                // Came is given no time. The next wait is measured from the moment passed to Wait,
                // which is when the answer was done.
                waits.Came();
            } else {
                EXPECT_EQ(waits.At(now), event.standing);
            }
        }
    }
}

// Checks the same limits as moments rather than standings. The first wait gives start + 10 s and
// start + 2 s. The second, begun at 700 ms, ends at 5700 and holds its place from 700 itself, with
// no free time.
TEST(RequestWaitsTest, TheServersTimersAreSetToTheWaitsTimes) {
    const Clock::time_point start = Clock::now();
    RequestWaits waits;
    waits.Wait(start);
    EXPECT_EQ(waits.Deadline(), start + milliseconds(10000));
    EXPECT_EQ(waits.HoldsFrom(), start + milliseconds(2000));
    waits.Came();
    waits.Wait(start + milliseconds(700));
    EXPECT_EQ(waits.Deadline(), start + milliseconds(5700));
    EXPECT_EQ(waits.HoldsFrom(), start + milliseconds(700));
}

struct KeepAliveCase {
    int requests;  // come on the connection, the last in hand
    bool keepAlive;
};

// Both sides of the limit: with the 99th request in hand the connection may stay open, with the
// 100th it may not.
const KeepAliveCase KeepAliveCases[] = {{1, true}, {99, true}, {100, false}};

// Each request is a full Wait and Came pair, as on a real connection, and the question is put
// while the last one is still unanswered. The clock's values play no part in the result, so real
// time does here.
TEST(RequestWaitsTest, TheHundredthAnswerClosesTheConnection) {
    for (const KeepAliveCase& c : KeepAliveCases) {
        SCOPED_TRACE(c.requests);
        RequestWaits waits;
        for (int request = 0; request < c.requests; ++request) {
            waits.Wait(Clock::now());
            waits.Came();
        }
        EXPECT_EQ(waits.MayKeepAlive(), c.keepAlive);
    }
}

}  // namespace
}  // namespace web
