// The refusal log's counting on a clock the test moves: the first refusal of a kind from an
// address group at once, the rest of its minute in one line when the minute is up.
#include "web/refusal_counts.h"

#include <gtest/gtest.h>

#include <vector>

namespace web {
namespace {

using Clock = RefusalCounts::Clock;
using std::chrono::milliseconds;

// CloseEnded gives up the minutes that are over at the event's time. CloseAll gives up the open
// ones whatever their age, as on stopping.
enum class Step { Refuse, CloseEnded, CloseAll };

// Group, address and kind are read for Refuse alone, so the closing steps leave them empty. Events
// of a case run in order on one counter, so each result depends on the events before it.
struct Event {
    long long atMs;  // from the start of the case
    Step step;
    std::string group;  // for Refuse: the address group, the address, the refusal's kind
    std::string address;
    std::string kind;
    // Compared whole and in order: an empty list asserts that the event logs nothing.
    std::vector<RefusalLine> logged;  // the lines the event gives
};

struct CountCase {
    const char* name;
    std::size_t held;  // the open intervals held at most
    std::vector<Event> events;
};

// Seconds in a line are rounded up: closing at 60150 ms a minute begun at 0 gives 61 s, one begun
// at 300 and closed at 60300 gives 60 s, and 4200 ms gives 5 s. The number before "more" leaves
// out the refusal already logged, so three refusals give "2 more" and a single one gives no line,
// on stopping too.
const CountCase CountCases[] = {
    {"the first at once, the rest of the minute at its end",
     4,
     {{0,
       Step::Refuse,
       "192.0.2.7",
       "192.0.2.7",
       "call refused: busy",
       {{"192.0.2.7", "call refused: busy"}}},
      {1500, Step::Refuse, "192.0.2.7", "192.0.2.7", "call refused: busy", {}},
      {30000, Step::Refuse, "192.0.2.7", "192.0.2.7", "call refused: busy", {}},
      {59999, Step::CloseEnded, "", "", "", {}},
      {60000, Step::CloseEnded, "", "", "", {{"192.0.2.7", "call refused: busy (2 more in 60 s)"}}},
      {60001,
       Step::Refuse,
       "192.0.2.7",
       "192.0.2.7",
       "call refused: busy",
       {{"192.0.2.7", "call refused: busy"}}}}},
    {"a minute with one refusal ends without a line",
     4,
     {{0,
       Step::Refuse,
       "192.0.2.7",
       "192.0.2.7",
       "handshake failed: eof",
       {{"192.0.2.7", "handshake failed: eof"}}},
      {61000, Step::CloseEnded, "", "", "", {}},
      {62000,
       Step::Refuse,
       "192.0.2.7",
       "192.0.2.7",
       "handshake failed: eof",
       {{"192.0.2.7", "handshake failed: eof"}}}}},
    {"each kind and each group has its own minute; the group's first address is logged",
     4,
     {{0,
       Step::Refuse,
       "2001:db8:1:2::/64",
       "2001:db8:1:2::5",
       "kind a",
       {{"2001:db8:1:2::5", "kind a"}}},
      {100, Step::Refuse, "2001:db8:1:2::/64", "2001:db8:1:2::6", "kind a", {}},
      {200,
       Step::Refuse,
       "2001:db8:1:2::/64",
       "2001:db8:1:2::6",
       "kind b",
       {{"2001:db8:1:2::6", "kind b"}}},
      {300, Step::Refuse, "192.0.2.8", "192.0.2.8", "kind a", {{"192.0.2.8", "kind a"}}},
      {400, Step::Refuse, "192.0.2.8", "192.0.2.8", "kind a", {}},
      {60150, Step::CloseEnded, "", "", "", {{"2001:db8:1:2::5", "kind a (1 more in 61 s)"}}},
      {60300, Step::CloseEnded, "", "", "", {{"192.0.2.8", "kind a (1 more in 60 s)"}}}}},
    {"past the intervals held, other groups are counted together",
     1,
     {{0, Step::Refuse, "192.0.2.1", "192.0.2.1", "kind", {{"192.0.2.1", "kind"}}},
      {10, Step::Refuse, "192.0.2.2", "192.0.2.2", "kind", {{"-", "kind"}}},
      {20, Step::Refuse, "192.0.2.3", "192.0.2.3", "kind", {}},
      {30, Step::Refuse, "192.0.2.1", "192.0.2.1", "kind", {}},
      {60010,
       Step::CloseEnded,
       "",
       "",
       "",
       {{"-", "kind (1 more in 60 s)"}, {"192.0.2.1", "kind (1 more in 61 s)"}}}}},
    {"on stopping, every open count is written with the seconds so far",
     4,
     {{0, Step::Refuse, "192.0.2.7", "192.0.2.7", "kind", {{"192.0.2.7", "kind"}}},
      {2000, Step::Refuse, "192.0.2.7", "192.0.2.7", "kind", {}},
      {2500, Step::Refuse, "192.0.2.9", "192.0.2.9", "kind", {{"192.0.2.9", "kind"}}},
      {4200, Step::CloseAll, "", "", "", {{"192.0.2.7", "kind (1 more in 5 s)"}}},
      {4300, Step::Refuse, "192.0.2.7", "192.0.2.7", "kind", {{"192.0.2.7", "kind"}}}}},
};

// Times are offsets added to one start, so minutes pass without sleeping. The counter is made anew
// for each case.
TEST(RefusalCountsTest, RefusalsAreCountedByGroupKindAndMinute) {
    const Clock::time_point start = Clock::now();
    for (const CountCase& c : CountCases) {
        SCOPED_TRACE(c.name);
        RefusalCounts counts(std::chrono::seconds(60), c.held);
        for (const Event& event : c.events) {
            SCOPED_TRACE(event.atMs);
            const Clock::time_point now = start + milliseconds(event.atMs);
            std::vector<RefusalLine> logged;
            if (event.step == Step::Refuse) {
                // A refusal gives one line or none. Putting it in a vector lets one comparison
                // serve all three steps.
                if (auto line = counts.Refused(event.group, event.address, event.kind, now))
                    logged.push_back(*line);
            } else if (event.step == Step::CloseEnded) {
                logged = counts.CloseEnded(now);
            } else {
                logged = counts.CloseAll(now);
            }
            EXPECT_EQ(logged, event.logged);
        }
    }
}

// The later call has the earlier time, so the next end must come from the earliest start, 200 +
// 60000 = 60200 ms, and not from the order of the calls.
TEST(RefusalCountsTest, TheNextEndIsTheFirstOpenIntervalsMinute) {
    const Clock::time_point start = Clock::now();
    RefusalCounts counts(std::chrono::seconds(60), 4);
    EXPECT_EQ(counts.NextEnd(), std::nullopt);
    counts.Refused("192.0.2.1", "192.0.2.1", "kind", start + milliseconds(500));
    counts.Refused("192.0.2.2", "192.0.2.2", "kind", start + milliseconds(200));
    EXPECT_EQ(counts.NextEnd(), start + milliseconds(60200));
    // Closing at the very millisecond of the end counts as ended, so the next end moves on to 500
    // + 60000. Neither group was refused twice, so there are no lines to look at.
    counts.CloseEnded(start + milliseconds(60200));
    EXPECT_EQ(counts.NextEnd(), start + milliseconds(60500));
    counts.CloseEnded(start + milliseconds(60500));
    EXPECT_EQ(counts.NextEnd(), std::nullopt);
}

}  // namespace
}  // namespace web
