// The tick thread: it calls the handler on the tick the handler asked for with that tick's count,
// at once when asked again, and stops cleanly while nothing is due.
#include "platform/terminal/tick.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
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

}  // namespace
