// Limits on a call (--idle-minutes, --time-limit; both off unless set): when each is due, its
// notices in a box over the middle of the screen, put back as it was at the next key, and the
// end of the call when one runs out.
#pragma once

#include <array>
#include <chrono>
#include <optional>
#include <string>

#include "door/state.h"

namespace door {

using LimitClock = std::chrono::steady_clock;

// A notice comes this long before its limit ends the call.
inline constexpr std::chrono::minutes NoticeAhead{1};

enum class LimitStep { IdleNotice, IdleEnd, TimeNotice, TimeEnd };

struct LimitMoment {
    LimitStep step;
    LimitClock::time_point at;
    friend bool operator==(const LimitMoment&, const LimitMoment&) = default;
};

// The next thing the limits do, after the last key at `lastKey` with the notices already shown
// as given; nothing when no limit is set. A notice due before the last key (an idle limit of one
// minute) is due at the last key.
std::optional<LimitMoment> NextLimitStep(const CallLimits& limits, LimitClock::time_point lastKey,
                                         bool idleNoticeShown, bool timeNoticeShown);

// On-line a notice that ends the call stays this long, or until a key, before the door ends: a
// board repaints its own screen at once.
inline constexpr std::chrono::seconds FinalNoticeHold{3};

// Flushes the screen; on-line then waits FinalNoticeHold or for a key (which is dropped).
void HoldFinalNotice();

// The text of each notice (code page 437, at most 60 characters).
std::string LimitNoticeText(LimitStep step, int idleMinutes);

// The rows and first column of the notice box for a text, and the box's rows as drawn.
inline constexpr int NoticeTopRow = 11;
std::array<std::string, 3> NoticeBoxRows(const std::string& text);

// The start of the call, from which its minutes left count.
void MarkCallStart();

// This call's limits from now on, with the minutes left the door file gives the caller. With
// both off no watch is kept over the key waits.
void StartCallLimits(int idleMinutes, bool timeLimit, int minutesLeft);

// Draws a notice over the screen (the cells under it kept) and takes it away again.
void ShowNotice(const std::string& text);
void TakeNoticeAway();

}  // namespace door
