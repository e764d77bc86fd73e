// The clock's state lives behind one lock shared by PlaceClock and the tick, so a tick never sees
// a half-changed position or time; the tick writes its cells only while the clock is installed,
// and the tick thread is asked to wake only on the tick that changes the second.
#include "screen/clock.h"

#include <algorithm>
#include <array>
#include <mutex>

#include "platform/system/process.h"
#include "platform/system/time_of_day.h"
#include "platform/terminal/terminal.h"
#include "platform/terminal/tick.h"
#include "platform/terminal/video.h"
#include "screen/screen.h"

namespace screen {
namespace {

struct ClockPlace {
    NamedScreen screenName;
    int row;
    int column;
};

constexpr std::array<ClockPlace, 3> ClockPlaces{{
    {NamedScreen::DB, 2, 69},
    {NamedScreen::Main, 2, 14},
    {NamedScreen::Long, 1, 69},
}};

constexpr int TicksPerClockSecond = platform::tick::TicksPerSecond;
constexpr std::uint8_t ColourClockAttribute = 4;  // red on black
constexpr std::uint8_t MonoClockAttribute = 7;    // light grey on black

struct ClockState {
    bool installed = false;
    platform::tick::Handler savedHandler = nullptr;
    int row = 1;
    int column = 1;
    std::uint8_t attribute = ColourClockAttribute;
    std::uint8_t hours = 0;
    std::uint8_t minutes = 0;
    std::uint8_t seconds = 0;
    int countdown = 0;                   // ticks until the next second
    platform::tick::Count lastTick = 0;  // the tick count the countdown was last brought to
    std::string text = "12:00:00am";
};

std::mutex clockMutex;
ClockState clock;

[[gnu::hot]] void AdvanceOneSecondLocked() {
    if (++clock.seconds >= 60) {
        clock.seconds = 0;
        if (++clock.minutes >= 60) {
            clock.minutes = 0;
            if (++clock.hours >= 24) clock.hours = 0;
        }
    }
}

// "hh:mm:ssam": the hour from 1 to 12, each number two digits. Built by hand, not by snprintf:
// it runs on every wake-up of an idle door, where the formatting machinery cost more than the rest.
[[gnu::hot]] std::string BuildClockText(int hours, int minutes, int seconds) {
    const int hour12 = hours % 12 == 0 ? 12 : hours % 12;
    std::string text = "00:00:00am";
    const auto putTwoDigits = [&text](std::size_t at, int value) {
        text[at] = static_cast<char>('0' + value / 10);
        text[at + 1] = static_cast<char>('0' + value % 10);
    };
    putTwoDigits(0, hour12);
    putTwoDigits(3, minutes);
    putTwoDigits(6, seconds);
    if (hours >= 12) text[8] = 'p';
    return text;
}

// `passed` ticks go by: every 18th adds a second; the cells are written once with the time
// reached. Returns true when they were written (the terminal then needs a flush).
[[gnu::hot]] bool TicksPassLocked(int passed) {
    clock.countdown -= passed;
    if (clock.countdown > 0) return false;
    const int late = -clock.countdown;
    for (int second = 0; second <= late / TicksPerClockSecond; ++second) AdvanceOneSecondLocked();
    clock.countdown = TicksPerClockSecond - late % TicksPerClockSecond;
    clock.text = BuildClockText(clock.hours, clock.minutes, clock.seconds);
    platform::PokeCells(clock.row, clock.column, clock.text, clock.attribute);
    return true;
}

// The ticks counted since the countdown was last brought up to date (none for a count from
// before then, as from a tick that was on its way when the clock was switched on).
[[gnu::hot]] int TicksSinceLastLocked(platform::tick::Count ticks) {
    if (ticks <= clock.lastTick) return 0;
    const platform::tick::Count passed = ticks - clock.lastTick;
    clock.lastTick = ticks;
    return static_cast<int>(
        std::min<platform::tick::Count>(passed, 24 * 3600 * TicksPerClockSecond));
}

// The tick thread's call: the ticks since the last call go by; the tick of the next second is
// when it is due again (never while the clock is off).
[[gnu::hot]] platform::tick::Count TickHandler(platform::tick::Count ticks) {
    bool written = false;
    platform::tick::Count due = platform::tick::Never;
    {
        std::lock_guard lock(clockMutex);
        if (!clock.installed) return due;
        written = TicksPassLocked(TicksSinceLastLocked(ticks));
        due = clock.lastTick + clock.countdown;
    }
    if (written) platform::terminal::Flush();
    return due;
}

// The end of the program switches the clock off.
void SwitchOffAtTheEnd() { PlaceClock(NamedScreen::Off); }

// The time of day, with the tick count it was read at: read again when a whole second's tick
// came between, so that the time read is the one the next whole second's tick moves on.
void ReadTimeAndTicksLocked() {
    for (;;) {
        const platform::tick::Count before = platform::tick::Ticks();
        const platform::TimeOfDay now = platform::ReadTimeOfDay();
        clock.lastTick = platform::tick::Ticks();
        clock.hours = static_cast<std::uint8_t>(now.hours);
        clock.minutes = static_cast<std::uint8_t>(now.minutes);
        clock.seconds = static_cast<std::uint8_t>(now.seconds);
        if (platform::tick::NextWholeSecond(before) ==
            platform::tick::NextWholeSecond(clock.lastTick))
            return;
    }
}

// Switching on shows the time at once, one second ahead of the system's, and the next second
// comes on the tick of the system clock's next whole second, then every 18 ticks: the clocks of
// all the doors on a machine change together, and their tick threads wake together.
void SwitchOn(int row, int column, std::uint8_t attribute) {
    platform::AddEndStep(SwitchOffAtTheEnd);
    {
        std::lock_guard lock(clockMutex);
        clock.row = row;
        clock.column = column;
        clock.attribute = attribute;
        if (!clock.installed) {
            clock.savedHandler = platform::tick::GetHandler();
            platform::tick::SetHandler(TickHandler);
            clock.installed = true;
        } else {
            platform::tick::AskHandlerAgain();
        }
        ReadTimeAndTicksLocked();
        clock.countdown = 1;
        TicksPassLocked(1);
        clock.countdown =
            static_cast<int>(platform::tick::NextWholeSecond(clock.lastTick) - clock.lastTick);
    }
    platform::terminal::Flush();
}

void SwitchOff() {
    std::lock_guard lock(clockMutex);
    if (!clock.installed) return;
    clock.installed = false;
    platform::tick::SetHandler(clock.savedHandler);
}

}  // namespace

void PlaceClock(NamedScreen shown) {
    State.screenName = shown;
    if (shown == NamedScreen::Off) {
        SwitchOff();
        return;
    }
    for (const ClockPlace& place : ClockPlaces) {
        if (shown == place.screenName) {
            SwitchOn(
                place.row, place.column,
                State.monitorKind == Monitor::Mono ? MonoClockAttribute : ColourClockAttribute);
            return;
        }
    }
}

void ClockTickUpdate() {
    bool written = false;
    {
        std::lock_guard lock(clockMutex);
        if (!clock.installed) return;
        written = TicksPassLocked(1);
    }
    if (written) platform::terminal::Flush();
}

bool ClockInstalled() {
    std::lock_guard lock(clockMutex);
    return clock.installed;
}

std::string ClockText() {
    std::lock_guard lock(clockMutex);
    return clock.text;
}

}  // namespace screen
