// The call's limits: when each step is due, the notices' texts and box, and a notice put over the
// screen and taken away again with the screen as it was.
#include "door/call_limits.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/terminal/video.h"
#include "screen/state.h"

namespace {

using namespace std::chrono_literals;
using door::LimitMoment;
using door::LimitStep;

// Checks the limits of a call without waiting for a clock: the table gives door::NextLimitStep
// fixed times counted from Start and compares the step and moment it returns. The texts and the
// box are compared as plain strings. The last two tests draw on the shared video memory and use
// door::State and screen::State, so they reset the video and door::State first, choose the
// monitor, and clear door::State at the end.
const door::LimitClock::time_point Start{};  // the call's start

// An idleMinutes of 0 means no idle limit, and without timeLimit the minutesLeft are ignored:
// Limits(0, false, 60) has no next step at all.
door::CallLimits Limits(int idleMinutes, bool timeLimit, int minutesLeft) {
    door::CallLimits limits;
    limits.idleMinutes = idleMinutes;
    limits.timeLimit = timeLimit;
    limits.minutesLeft = minutesLeft;
    limits.start = Start;
    return limits;
}

struct StepCase {
    const char* what;
    door::CallLimits limits;
    std::chrono::seconds lastKey;  // after the start
    bool idleNoticeShown;
    bool timeNoticeShown;
    // Empty when no limit is set.
    std::optional<LimitMoment> next;
};

// The idle steps count from the last key, the time steps from the start, and each notice comes one
// minute before its end. With 5 idle minutes and a key at 30 seconds, the notice is due at 4:30
// and the end at 5:30. In the last case the idle end would be due at 8 + 10 = 18 minutes, so the
// time notice at 9 comes first.
TEST(CallLimits, TheNextStepIsTheEarliestDue) {
    const std::vector<StepCase> cases{
        {"none set", Limits(0, false, 60), 0s, false, false, std::nullopt},
        {"idle notice a minute before", Limits(5, false, 0), 30s, false, false,
         LimitMoment{LimitStep::IdleNotice, Start + 30s + 4min}},
        {"idle end after the notice", Limits(5, false, 0), 30s, true, false,
         LimitMoment{LimitStep::IdleEnd, Start + 30s + 5min}},
        {"one idle minute: the notice at once", Limits(1, false, 0), 10s, false, false,
         LimitMoment{LimitStep::IdleNotice, Start + 10s}},
        {"time notice a minute before", Limits(0, true, 42), 0s, false, false,
         LimitMoment{LimitStep::TimeNotice, Start + 41min}},
        {"time end after its notice", Limits(0, true, 42), 20min, false, true,
         LimitMoment{LimitStep::TimeEnd, Start + 42min}},
        {"no minutes left: due before the start", Limits(0, true, 0), 0s, false, false,
         LimitMoment{LimitStep::TimeNotice, Start - 1min}},
        {"negative minutes count as none", Limits(0, true, -5), 0s, false, true,
         LimitMoment{LimitStep::TimeEnd, Start}},
        {"idle before time", Limits(3, true, 60), 0s, false, false,
         LimitMoment{LimitStep::IdleNotice, Start + 2min}},
        {"time before idle", Limits(30, true, 10), 5min, false, false,
         LimitMoment{LimitStep::TimeNotice, Start + 9min}},
        {"a key late in the call: time first", Limits(10, true, 10), 8min, true, false,
         LimitMoment{LimitStep::TimeNotice, Start + 9min}},
    };
    for (const StepCase& c : cases) {
        EXPECT_EQ(
            door::NextLimitStep(c.limits, Start + c.lastKey, c.idleNoticeShown, c.timeNoticeShown),
            c.next)
            << c.what;
    }
}

// The second argument is the number of idle minutes, which appears only in the text of the idle
// end, where 1 takes the singular.
TEST(CallLimits, NoticeTexts) {
    EXPECT_EQ(door::LimitNoticeText(LimitStep::IdleNotice, 5),
              "Press a key, or this call ends in one minute.");
    EXPECT_EQ(door::LimitNoticeText(LimitStep::IdleEnd, 5),
              "No key for 5 minutes: this call has ended.");
    EXPECT_EQ(door::LimitNoticeText(LimitStep::IdleEnd, 1),
              "No key for 1 minute: this call has ended.");
    EXPECT_EQ(door::LimitNoticeText(LimitStep::TimeNotice, 0), "One minute of your time is left.");
    EXPECT_EQ(door::LimitNoticeText(LimitStep::TimeEnd, 0),
              "Your time is up: this call has ended.");
}

// The frame follows the text: two characters, a blank on each side and two sides make six cells a
// row.
TEST(CallLimits, TheBoxIsFramedInSingleLines) {
    const auto rows = door::NoticeBoxRows("Hi");
    EXPECT_EQ(rows[0], "\xDA\xC4\xC4\xC4\xC4\xBF");
    EXPECT_EQ(rows[1], "\xB3 Hi \xB3");
    EXPECT_EQ(rows[2], "\xC0\xC4\xC4\xC4\xC4\xD9");
}

TEST(CallLimits, ANoticeCoversTheMiddleAndGoesWithTheScreenAsItWas) {
    platform::ResetVideo();
    door::State = {};
    screen::State.monitorKind = screen::Monitor::Color;
    // Gives each row its own letter and its own attribute, so a cell put back in the wrong row
    // would show: row 11 is all L, row 12 all M, row 13 all N.
    for (int row = 1; row <= 25; ++row)
        platform::PokeCells(row, 1, std::string(80, static_cast<char>('A' + row % 26)),
                            static_cast<std::uint8_t>(row));
    const platform::ScreenSnapshot before = platform::TakeSnapshot();
    door::ShowNotice("One minute of your time is left.");
    // 32 characters, a blank each side and the frame: 36 cells from column 23.
    EXPECT_EQ(platform::RowText(11).substr(20, 40), "LL\xDA" + std::string(34, '\xC4') + "\xBFLL");
    EXPECT_EQ(platform::RowText(12).substr(20, 40),
              "MM\xB3 One minute of your time is left. \xB3MM");
    EXPECT_EQ(platform::RowText(13).substr(20, 40), "NN\xC0" + std::string(34, '\xC4') + "\xD9NN");
    EXPECT_EQ(platform::CellAt(12, 23).attribute, 0x4F);
    // The cell just left of the box keeps the attribute of its row, 12.
    EXPECT_EQ(platform::CellAt(12, 22).attribute, 12);
    EXPECT_EQ(platform::RowText(10), std::string(80, 'K'));
    // A second notice replaces the first; taking it away leaves the screen as it was.
    door::ShowNotice("Press a key, or this call ends in one minute.");
    // The second notice has 45 characters and so covers the whole first box. One call must bring
    // back the letters beneath both, not the first notice.
    door::TakeNoticeAway();
    EXPECT_EQ(platform::TakeSnapshot().cells, before.cells);
    // With no notice up, taking it away again must change nothing.
    door::TakeNoticeAway();
    EXPECT_EQ(platform::TakeSnapshot().cells, before.cells);
    door::State = {};
}

TEST(CallLimits, MonochromeNoticesAreBlackOnGrey) {
    platform::ResetVideo();
    door::State = {};
    screen::State.monitorKind = screen::Monitor::Mono;
    door::ShowNotice("x");
    // "x" makes a box of five cells, columns 38 to 42 of 80, so column 38 is its left side.
    EXPECT_EQ(platform::CellAt(12, 38).attribute, 0x70);
    door::TakeNoticeAway();
    door::State = {};
    // The monitor kind is shared too, and would stay Mono for the tests that run after this one.
    screen::State = {};
}

}  // namespace
