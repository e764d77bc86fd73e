// The on-screen clock: the tick update's arithmetic and text, its place per screen, its colour,
// and installing and removing the tick handler.
#include "screen/clock.h"

#include <gtest/gtest.h>

#include "platform/system/time_of_day.h"
#include "platform/terminal/tick.h"
#include "platform/terminal/video.h"
#include "screen/screen.h"
#include "support/case_names.h"

namespace {

// Checks the on-screen clock through the text, attribute and cursor it leaves in video memory and
// through the tick handler it installs. The fixture fixes the time source at 11:59:58, and
// switching the clock on adds a second at once, so most tests start from "11:59:59am". Time then
// moves in two ways: by calling the tick update 18 times for a second, or by fetching the
// installed handler and passing it tick counts measured from the count at switching on. No test
// waits for real time to pass.
platform::TimeOfDay Noonish() { return platform::TimeOfDay{11, 59, 58}; }

class ClockTest : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::ResetVideo();
        platform::SetTimeOfDaySource(Noonish);
        screen::State.monitorKind = screen::Monitor::Color;
    }
    void TearDown() override {
        // The clock goes off first because switching it off puts back the handler it found. Were
        // the handler cleared before that, a test's own handler would be restored afterwards and
        // stay installed for the next test.
        screen::PlaceClock(screen::NamedScreen::Off);
        platform::tick::SetHandler(nullptr);
        platform::SetTimeOfDaySource(nullptr);
    }
    // Runs one full second of ticks.
    static void OneSecond() {
        // Each call stands for one tick, and the eighteenth completes a second.
        for (int tick = 0; tick < 18; ++tick) screen::ClockTickUpdate();
    }
};

struct TickCase {
    int hours, minutes, seconds;
    // The text after the second that switching on adds, so 11:59:59 is expected as "12:00:00pm".
    const char* shownAfterOneUpdate;
};

class ClockTicks : public ClockTest, public ::testing::WithParamInterface<TickCase> {};

// The time of day the clock is switched on at, handed in through the platform's time source.
platform::TimeOfDay switchOnTime;

TEST_P(ClockTicks, AddOneSecondAndShowTwelveHourTime) {
    const TickCase& c = GetParam();
    // The lambda below captures nothing and reads this variable when it is called, so the case's
    // time must be stored before PlaceClock asks for it.
    switchOnTime = platform::TimeOfDay{c.hours, c.minutes, c.seconds};
    platform::SetTimeOfDaySource([] { return switchOnTime; });
    screen::PlaceClock(
        screen::NamedScreen::DB);  // switching on shows the time with its first second added
    EXPECT_EQ(screen::ClockText(), c.shownAfterOneUpdate);
    // Row 2 holds the clock from column 69, which is offset 68 in the row's text; its ten
    // characters end at column 78.
    EXPECT_EQ(platform::RowText(2).substr(68, 10), c.shownAfterOneUpdate);
}

// The rows cover the carries and the twelve-hour edges: 23:59:59 wraps to midnight, hour 0 is
// written as 12, hour 13 as 01, and 12:59:59 goes on to 01:00:00pm. 9:07:59 carries into the
// minutes alone.
INSTANTIATE_TEST_SUITE_P(
    Table, ClockTicks,
    ::testing::Values(TickCase{11, 59, 59, "12:00:00pm"}, TickCase{23, 59, 59, "12:00:00am"},
                      TickCase{0, 5, 8, "12:05:09am"}, TickCase{13, 5, 8, "01:05:09pm"},
                      TickCase{9, 7, 59, "09:08:00am"}, TickCase{12, 59, 59, "01:00:00pm"}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so underscores replace the
        // colons: 11:59:59 becomes At11_59_59.
        return "At" + std::to_string(info.param.hours) + "_" + std::to_string(info.param.minutes) +
               "_" + std::to_string(info.param.seconds);
    });

// Switches the clock on and returns the tick count it started from.
platform::tick::Count SwitchOnAtAKnownCount() {
    for (;;) {
        // The clock's starting count is known only if no tick came while it was switched on. Equal
        // counts before and after prove that; otherwise the loop switches off and tries again. On
        // return the clock is on.
        const platform::tick::Count before = platform::tick::Ticks();
        screen::PlaceClock(screen::NamedScreen::DB);
        if (platform::tick::Ticks() == before) return before;
        screen::PlaceClock(screen::NamedScreen::Off);  // a tick came meanwhile: again
    }
}

// The count of the first whole second after `start`: every 18th count falls on one.
platform::tick::Count FirstSecondAfter(platform::tick::Count start) {
    return (start / 18 + 1) * 18;
}

TEST_F(ClockTest, SwitchingOnShowsTheTimeOneSecondAheadThenTheWholeSecondsMoveItOn) {
    const platform::tick::Count start = SwitchOnAtAKnownCount();
    EXPECT_EQ(screen::ClockText(), "11:59:59am");
    for (platform::tick::Count tick = start + 1; tick < FirstSecondAfter(start); ++tick)
        screen::ClockTickUpdate();
    EXPECT_EQ(screen::ClockText(), "11:59:59am");
    screen::ClockTickUpdate();
    EXPECT_EQ(screen::ClockText(), "12:00:00pm");
    for (int tick = 0; tick < 17; ++tick) screen::ClockTickUpdate();
    EXPECT_EQ(screen::ClockText(), "12:00:00pm");
    screen::ClockTickUpdate();
    EXPECT_EQ(screen::ClockText(), "12:00:01pm");
}

// The tick thread hands the clock's handler the ticks counted so far, on the tick it asked for
// or earlier; the clock goes by the count, never by the number of calls. Counts are given against
// the switch-on's, or against the first whole second's after it.
enum class From { SwitchOn, FirstSecond };

struct CountCase {
    const char* name;
    From from;
    int ticks;  // the count handed in
    const char* shown;
    int dueAfterFirstSecond;  // the count the handler asks to be called at next
};

class ClockCounts : public ClockTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(ClockCounts, AddTheSecondsTheCountHasReached) {
    const CountCase& c = GetParam();
    const platform::tick::Count start = SwitchOnAtAKnownCount();
    const platform::tick::Count first = FirstSecondAfter(start);
    const platform::tick::Handler handler = platform::tick::GetHandler();
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler((c.from == From::SwitchOn ? start : first) + c.ticks),
              first + c.dueAfterFirstSecond);
    EXPECT_EQ(screen::ClockText(), c.shown);
    EXPECT_EQ(platform::RowText(2).substr(68, 10), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ClockCounts,
    ::testing::Values(CountCase{"SameTick", From::SwitchOn, 0, "11:59:59am", 0},
                      CountCase{"CountFromBefore", From::SwitchOn, -5, "11:59:59am", 0},
                      CountCase{"OneTickShort", From::FirstSecond, -1, "11:59:59am", 0},
                      CountCase{"TheWholeSecond", From::FirstSecond, 0, "12:00:00pm", 18},
                      CountCase{"TwoSecondsAndFourTicks", From::FirstSecond, 22, "12:00:01pm", 36},
                      CountCase{"ThreeSeconds", From::FirstSecond, 36, "12:00:02pm", 54}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClockTest, TicksHandedOneCallAtATimeCountOnce) {
    const platform::tick::Count first = FirstSecondAfter(SwitchOnAtAKnownCount());
    const platform::tick::Handler handler = platform::tick::GetHandler();
    EXPECT_EQ(handler(first - 1), first);
    EXPECT_EQ(handler(first - 1), first);  // the same count again: no tick went by
    EXPECT_EQ(screen::ClockText(), "11:59:59am");
    EXPECT_EQ(handler(first), first + 18);
    EXPECT_EQ(screen::ClockText(), "12:00:00pm");
}

TEST_F(ClockTest, SwitchedOffTheHandlerHasNothingDue) {
    const platform::tick::Count first = FirstSecondAfter(SwitchOnAtAKnownCount());
    const platform::tick::Handler handler = platform::tick::GetHandler();
    screen::PlaceClock(screen::NamedScreen::Off);
    platform::ClearVideo();
    EXPECT_EQ(handler(first), platform::tick::Never);
    EXPECT_EQ(platform::RowText(2), std::string(80, ' '));
}

struct PlaceCase {
    screen::NamedScreen screenName;
    // Both count from 1; the test takes one from the column to get the offset in the row's text.
    int row, column;
};

class ClockPlaces : public ClockTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(ClockPlaces, StandWhereTheScreenNameSays) {
    screen::PlaceClock(GetParam().screenName);
    EXPECT_EQ(platform::RowText(GetParam().row).substr(GetParam().column - 1, 10), "11:59:59am");
    // Attribute 4 belongs to the colour monitor that SetUp chooses; a mono monitor gets 7.
    EXPECT_EQ(platform::CellAt(GetParam().row, GetParam().column).attribute, 4);
}

INSTANTIATE_TEST_SUITE_P(Table, ClockPlaces,
                         ::testing::Values(PlaceCase{screen::NamedScreen::DB, 2, 69},
                                           PlaceCase{screen::NamedScreen::Main, 2, 14},
                                           PlaceCase{screen::NamedScreen::Long, 1, 69}),
                         [](const auto& info) {
                             switch (info.param.screenName) {
                                 case screen::NamedScreen::DB:
                                     return std::string("DB");
                                 case screen::NamedScreen::Main:
                                     return std::string("Main");
                                 case screen::NamedScreen::Long:
                                     return std::string("Long");
                                 default:
                                     return std::string("Off");
                             }
                         });

TEST_F(ClockTest, MonoClockIsLightGrey) {
    // Replaces SetUp's colour monitor before the clock is drawn; the next test's SetUp puts colour
    // back.
    screen::State.monitorKind = screen::Monitor::Mono;
    screen::PlaceClock(screen::NamedScreen::Main);
    EXPECT_EQ(platform::CellAt(2, 14).attribute, 7);
}

TEST_F(ClockTest, NeverMovesTheCursorOrChangesTheColour) {
    platform::Locate(17, 33);
    platform::SetCursorVisible(false);
    platform::SetColour(14, 1);
    screen::PlaceClock(screen::NamedScreen::DB);
    // A full second makes the clock redraw with a new text, so the checks cover an update as well
    // as the first drawing.
    OneSecond();
    EXPECT_EQ(platform::Cursor().row, 17);
    EXPECT_EQ(platform::Cursor().column, 33);
    EXPECT_FALSE(platform::Cursor().visible);
    EXPECT_EQ(platform::CurrentAttribute(), platform::MakeAttribute(14, 1));
}

// Serves as a recognisable address to compare with; it asks for no further call.
platform::tick::Count OtherHandler(platform::tick::Count) { return platform::tick::Never; }

TEST_F(ClockTest, InstallsOnceAndRestoresThePreviousHandler) {
    platform::tick::SetHandler(OtherHandler);
    screen::PlaceClock(screen::NamedScreen::DB);
    // Moving a clock that is already on must not save the current handler as the previous one.
    // That would be the clock's own, and switching off would then leave it installed instead of
    // OtherHandler.
    screen::PlaceClock(screen::NamedScreen::Main);
    EXPECT_TRUE(screen::ClockInstalled());
    EXPECT_NE(platform::tick::GetHandler(), OtherHandler);
    // Moved: the new place shows the time; the old one keeps its last text.
    EXPECT_EQ(platform::RowText(2).substr(13, 10), "11:59:59am");
    screen::PlaceClock(screen::NamedScreen::Off);
    EXPECT_FALSE(screen::ClockInstalled());
    EXPECT_EQ(platform::tick::GetHandler(), OtherHandler);
    screen::PlaceClock(screen::NamedScreen::Off);  // off again: nothing changes
    EXPECT_EQ(platform::tick::GetHandler(), OtherHandler);
}

TEST_F(ClockTest, ATickAfterSwitchingOffWritesNothing) {
    screen::PlaceClock(screen::NamedScreen::DB);
    screen::PlaceClock(screen::NamedScreen::Off);
    platform::ClearVideo();
    // Calls the update directly, so it must itself notice that the clock is off; the handler's own
    // check is tested separately.
    OneSecond();
    EXPECT_EQ(platform::RowText(2), std::string(80, ' '));
}

TEST_F(ClockTest, SwitchingOffAClockNeverOnLeavesScreenAndHandlerAlone) {
    platform::tick::SetHandler(OtherHandler);
    // With no clock installed there is no saved handler to put back, so the one set above must
    // stay.
    screen::PlaceClock(screen::NamedScreen::Off);
    EXPECT_FALSE(screen::ClockInstalled());
    EXPECT_EQ(platform::tick::GetHandler(), OtherHandler);
    EXPECT_EQ(platform::RowText(2), std::string(80, ' '));
}

}  // namespace
