// The caller's input pace on a clock of the test's own: the burst at once, then the steady rate,
// a whole message taken as a debt, and reading resumed in eighths of a second.
#include "platform/system/input_pace.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using platform::InputPace;

const InputPace::Clock::time_point Start{};

TEST(InputPace, TheBurstAtOnceThenTheRate) {
    InputPace pace({1024, 256}, Start);
    EXPECT_EQ(pace.Allowed(Start), 1024u);
    EXPECT_EQ(pace.WaitBeforeReading(Start), 0ms);
    pace.Took(1024, Start);
    EXPECT_EQ(pace.Allowed(Start), 0u);
    // Reading waits for an eighth of a second's bytes (32), not for the next byte.
    EXPECT_EQ(pace.WaitBeforeReading(Start), 125ms);
    EXPECT_EQ(pace.Allowed(Start + 125ms), 32u);
    EXPECT_EQ(pace.Allowed(Start + 1s), 256u);
    // Never more than the burst, however long the caller was quiet.
    EXPECT_EQ(pace.Allowed(Start + 1h), 1024u);
}

TEST(InputPace, ABigMessageIsADebtPaidInTime) {
    const struct {
        const char* what;
        std::size_t first;   // taken at the start
        std::size_t second;  // taken 1 s later
        std::chrono::milliseconds wait;  // then, before the next read
    } cases[] = {
        {"within the burst", 500, 500, 0ms},
        {"the burst used up in one second", 1024, 256, 125ms},
        {"a whole message beyond what was left", 1024, 1024, 3125ms},
        {"a paste and a typist's keys", 256, 20, 0ms},
    };
    for (const auto& c : cases) {
        InputPace pace({1024, 256}, Start);
        pace.Took(c.first, Start);
        pace.Took(c.second, Start + 1s);
        EXPECT_EQ(pace.WaitBeforeReading(Start + 1s), c.wait) << c.what;
    }
}

// A key held down (about 30 a second, three bytes each) or a fast typist never waits.
TEST(InputPace, NoPersonWaits) {
    InputPace pace(platform::CallerInputPace, Start);
    for (int key = 0; key < 30 * 600; ++key) {  // ten minutes of a held cursor key
        const auto at = Start + std::chrono::milliseconds(key * 1000 / 30);
        ASSERT_EQ(pace.WaitBeforeReading(at), 0ms) << key;
        ASSERT_GE(pace.Allowed(at), 3u) << key;
        pace.Took(3, at);
    }
}

}  // namespace
