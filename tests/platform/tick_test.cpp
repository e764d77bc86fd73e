// The tick thread: it calls the handler on the tick the handler asked for with that tick's count,
// at once when asked again, and stops cleanly while nothing is due; the counts keep to the system
// clock's whole seconds.
#include "platform/terminal/tick.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

namespace {

using platform::tick::Count;

// What the handler was handed, and how far ahead it asks for its next call.
std::mutex callsMutex;
std::condition_variable callMade;
std::vector<Count> handed;
Count askAhead = 0;

Count RecordingHandler(Count ticks) {
    std::lock_guard lock(callsMutex);
    handed.push_back(ticks);
    callMade.notify_all();
    return askAhead == platform::tick::Never ? platform::tick::Never : ticks + askAhead;
}

class TickThread : public ::testing::Test {
  protected:
    void SetUp() override {
        std::lock_guard lock(callsMutex);
        handed.clear();
    }
    void TearDown() override {
        platform::tick::SetHandler(nullptr);
        platform::tick::StopTicking();
    }
    static void Run(Count ahead) {
        {
            std::lock_guard lock(callsMutex);
            askAhead = ahead;
        }
        platform::tick::StartTicking();
        platform::tick::SetHandler(RecordingHandler);
    }
    // Waits (at most half a minute, for a busy machine) until the handler was called `calls`
    // times; the counts it was handed.
    static std::vector<Count> CallsOnceThere(std::size_t calls) {
        std::unique_lock lock(callsMutex);
        callMade.wait_for(lock, std::chrono::seconds(30),
                          [calls] { return handed.size() >= calls; });
        return handed;
    }
};

TEST_F(TickThread, CallsOnTheTickAskedForWithItsCount) {
    Run(3);
    const std::vector<Count> counts = CallsOnceThere(4);
    ASSERT_GE(counts.size(), 4u);
    for (std::size_t call = 1; call < counts.size(); ++call)
        EXPECT_GE(counts[call], counts[call - 1] + 3) << "call " << call;
}

TEST_F(TickThread, AHandlerWithNothingDueIsCalledOnlyWhenAskedAgain) {
    Run(platform::tick::Never);
    ASSERT_EQ(CallsOnceThere(1).size(), 1u);  // installed: asked when it is due
    platform::tick::AskHandlerAgain();
    const std::vector<Count> counts = CallsOnceThere(2);
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_GE(counts[1], counts[0]);
}

TEST_F(TickThread, CountsGoOnFromWhereTheyWereWhenAHandlerIsInstalled) {
    const Count before = platform::tick::Ticks();
    Run(platform::tick::Never);
    const std::vector<Count> counts = CallsOnceThere(1);
    ASSERT_EQ(counts.size(), 1u);
    EXPECT_GE(counts[0], before);
    EXPECT_LE(counts[0], platform::tick::Ticks());
}

// The tick of the system clock's moment `when`: 18 to the second, the first on the second itself.
Count TickOfTheSecond(std::chrono::system_clock::time_point when) {
    const auto sinceEpoch = when.time_since_epoch();
    const auto intoSecond = std::chrono::duration_cast<std::chrono::nanoseconds>(
        sinceEpoch - std::chrono::floor<std::chrono::seconds>(sinceEpoch));
    return intoSecond.count() * 18 / 1'000'000'000;
}

// The count and the system clock read at one moment: the clock read between two reads of the
// same count, and not within a microsecond of a tick (where reading two clocks one after the
// other cannot tell which side of it they were on).
std::pair<Count, Count> CountAndTickOfTheSecond() {
    using std::chrono::microseconds;
    for (;;) {
        const Count before = platform::tick::Ticks();
        const auto now = std::chrono::system_clock::now();
        const Count after = platform::tick::Ticks();
        const Count tick = TickOfTheSecond(now);
        if (before == after && TickOfTheSecond(now - microseconds(1)) == tick &&
            TickOfTheSecond(now + microseconds(1)) == tick)
            return {before, tick};
    }
}

TEST_F(TickThread, EveryEighteenthCountFallsOnAWholeSecondOfTheSystemClock) {
    for (const bool installed : {false, true}) {
        if (installed) Run(platform::tick::Never);
        for (int look = 0; look < 3; ++look) {
            const auto [count, tick] = CountAndTickOfTheSecond();
            EXPECT_EQ(count % 18, tick) << (installed ? "with" : "without") << " a handler";
        }
    }
}

struct WholeSecondCase {
    Count ticks;
    Count next;
};

class NextWholeSecond : public ::testing::TestWithParam<WholeSecondCase> {};

TEST_P(NextWholeSecond, IsTheFirstMultipleOfEighteenAfter) {
    EXPECT_EQ(platform::tick::NextWholeSecond(GetParam().ticks), GetParam().next);
}

INSTANTIATE_TEST_SUITE_P(Table, NextWholeSecond,
                         ::testing::Values(WholeSecondCase{0, 18}, WholeSecondCase{1, 18},
                                           WholeSecondCase{17, 18}, WholeSecondCase{18, 36},
                                           WholeSecondCase{40, 54}, WholeSecondCase{-1, 0},
                                           WholeSecondCase{-18, 0}, WholeSecondCase{-19, -18}));

}  // namespace
