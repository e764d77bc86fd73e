// The call's limits as a watch over the key waits: each step at its time, notices drawn into
// screen memory over what they cover (which is kept and put back), the end through the program's
// end with the reason kept for the call log.
#include "door/call_limits.h"

#include <algorithm>
#include <array>

#include "platform/system/process.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/terminal.h"
#include "platform/terminal/video.h"
#include "screen/run_mode.h"
#include "screen/state.h"

namespace door {
namespace {

// The box's frame in code page 437: corners, the horizontal and the vertical line.
constexpr char TopLeft = '\xDA', TopRight = '\xBF', BottomLeft = '\xC0', BottomRight = '\xD9';
constexpr char Horizontal = '\xC4', Vertical = '\xB3';
// Bright white on red in colour; black on grey in monochrome.
constexpr std::uint8_t ColourNotice = 0x4F;
constexpr std::uint8_t MonoNotice = 0x70;

// Worked out at each drawing, so the colours follow the monitor kind held in the screen state at
// that moment.
std::uint8_t NoticeAttribute() {
    return screen::State.monitorKind == screen::Monitor::Mono ? MonoNotice : ColourNotice;
}

// Columns count from 1, hence the final + 1. On an 80-column screen a 36-character row starts at
// (80 - 36) / 2 + 1 = 23 and leaves 22 columns on both sides.
int NoticeColumn(const std::string& row) {
    return (platform::ScreenColumns - static_cast<int>(row.size())) / 2 + 1;
}

// Reached only with IdleEnd or TimeEnd, so whatever is not the idle end counts as time. The reason
// is stored and the notice held on screen before EndProgram, as nothing here runs after it.
void EndTheCall(LimitStep step) {
    ShowNotice(LimitNoticeText(step, State.limits.idleMinutes));
    State.endedBy = step == LimitStep::IdleEnd ? LimitEnd::Idle : LimitEnd::Time;
    HoldFinalNotice();
    platform::EndProgram(0);
}

// The watch's call: the step that is due, if one is.
void TakeDueStep() {
    const std::optional<LimitMoment> next =
        NextLimitStep(State.limits, platform::keyboard::LastKeyTime(), State.idleNoticeShown,
                      State.timeNoticeShown);
    // The step is worked out afresh rather than handed over by the watch, so a call that comes
    // early, or after a key has moved the idle limit, does nothing.
    if (!next || next->at > LimitClock::now()) return;
    switch (next->step) {
        case LimitStep::IdleNotice:
            // Setting the flag moves NextLimitStep on from the notice to the end; without it the
            // same notice would stay due.
            State.idleNoticeShown = true;
            ShowNotice(LimitNoticeText(next->step, State.limits.idleMinutes));
            break;
        case LimitStep::TimeNotice:
            State.timeNoticeShown = true;
            ShowNotice(LimitNoticeText(next->step, State.limits.idleMinutes));
            break;
        case LimitStep::IdleEnd:
        case LimitStep::TimeEnd:
            EndTheCall(next->step);
    }
}

// The time limit at a key: keys that keep coming hold off only the idle limit. A notice due now
// is sent at once and taken away again, since the key goes on to its screen, which draws.
void TakeDueTimeStep() {
    CallLimits timeOnly = State.limits;
    timeOnly.idleMinutes = 0;
    const std::optional<LimitMoment> next =
        NextLimitStep(timeOnly, platform::keyboard::LastKeyTime(), false, State.timeNoticeShown);
    if (!next || next->at > LimitClock::now()) return;
    if (next->step == LimitStep::TimeEnd) EndTheCall(next->step);
    State.timeNoticeShown = true;
    ShowNotice(LimitNoticeText(next->step, State.limits.idleMinutes));
    platform::terminal::Flush();
    TakeNoticeAway();
}

// A key: the notice goes, the idle limit starts again, and the time limit is looked at.
void KeyCame() {
    TakeNoticeAway();
    State.idleNoticeShown = false;
    TakeDueTimeStep();
}

}  // namespace

// Each limit that is on offers one candidate, its notice or, once that has been shown, its end;
// the earlier candidate wins. With 5 idle minutes the notice falls 4 minutes after the last key
// and the end at 5, unless the time limit has something sooner.
std::optional<LimitMoment> NextLimitStep(const CallLimits& limits, LimitClock::time_point lastKey,
                                         bool idleNoticeShown, bool timeNoticeShown) {
    std::optional<LimitMoment> next;
    auto consider = [&next](LimitStep step, LimitClock::time_point at) {
        // The strict comparison keeps the first candidate on a tie, so the idle limit goes before
        // the time limit.
        if (!next || at < next->at) next = LimitMoment{step, at};
    };
    if (limits.idleMinutes > 0) {
        const auto end = lastKey + std::chrono::minutes(limits.idleMinutes);
        if (idleNoticeShown) {
            consider(LimitStep::IdleEnd, end);
        } else {
            consider(LimitStep::IdleNotice, std::max(lastKey, end - NoticeAhead));
        }
    }
    if (limits.timeLimit) {
        // Negative minutes count as 0. The end is then the start itself and the notice a minute
        // before it, so both are already due and are taken one after the other, notice first.
        const auto end = limits.start + std::chrono::minutes(std::max(limits.minutesLeft, 0));
        if (timeNoticeShown) {
            consider(LimitStep::TimeEnd, end);
        } else {
            consider(LimitStep::TimeNotice, end - NoticeAhead);
        }
    }
    return next;
}

std::string LimitNoticeText(LimitStep step, int idleMinutes) {
    switch (step) {
        case LimitStep::IdleNotice:
            return "Press a key, or this call ends in one minute.";
        case LimitStep::IdleEnd:
            return "No key for " + std::to_string(idleMinutes) +
                   (idleMinutes == 1 ? " minute" : " minutes") + ": this call has ended.";
        case LimitStep::TimeNotice:
            return "One minute of your time is left.";
        case LimitStep::TimeEnd:
            return "Your time is up: this call has ended.";
    }
    // Reached only by a value outside the enumeration, since each named step returns above.
    return {};
}

std::array<std::string, 3> NoticeBoxRows(const std::string& text) {
    // The two extra places are the blanks around the text. A text of 32 characters gives 34 inner
    // places and, with the side lines, three rows of 36; the equal lengths let one start column
    // serve the whole box.
    const std::size_t inner = text.size() + 2;
    return {std::string(1, TopLeft) + std::string(inner, Horizontal) + TopRight,
            std::string(1, Vertical) + " " + text + " " + Vertical,
            std::string(1, BottomLeft) + std::string(inner, Horizontal) + BottomRight};
}

void HoldFinalNotice() {
    // Flushed before the wait, so the notice is out while the hold runs. Off-line there is no
    // hold.
    platform::terminal::Flush();
    if (screen::IsOnline()) platform::keyboard::WaitKeyFor(FinalNoticeHold);
}

// Kept apart from StartCallLimits, which leaves the start alone; the time limit counts from
// whatever moment was marked here.
void MarkCallStart() { State.limits.start = LimitClock::now(); }

void StartCallLimits(int idleMinutes, bool timeLimit, int minutesLeft) {
    State.limits.idleMinutes = idleMinutes;
    State.limits.timeLimit = timeLimit;
    State.limits.minutesLeft = minutesLeft;
    if (idleMinutes <= 0 && !timeLimit) {
        // An empty watch replaces one set by an earlier call, so limits that were switched off do
        // not keep firing.
        platform::keyboard::SetKeyWaitWatch({});
        return;
    }
    // The watch gets three functions: when the next step is due, what to do then, and what to do
    // on a key. They capture nothing and read State when called, so changed flags and limits count
    // without setting the watch again.
    platform::keyboard::SetKeyWaitWatch(
        {[] {
             std::optional<LimitClock::time_point> due;
             if (const auto next = NextLimitStep(State.limits, platform::keyboard::LastKeyTime(),
                                                 State.idleNoticeShown, State.timeNoticeShown))
                 due = next->at;
             return due;
         },
         TakeDueStep, KeyCame});
}

void ShowNotice(const std::string& text) {
    // An older notice goes first; otherwise its box would be saved as the covered screen and put
    // back later.
    TakeNoticeAway();
    const std::array<std::string, 3> rows = NoticeBoxRows(text);
    ShownNotice& notice = State.notice;
    notice.shown = true;
    notice.row = NoticeTopRow;
    notice.column = NoticeColumn(rows[0]);
    notice.covered.clear();
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // Each row's cells are saved before that row is drawn over. The order matters, as
        // PokeCells overwrites the very cells that CellAt reads.
        std::vector<platform::Cell> cells;
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            cells.push_back(platform::CellAt(notice.row + static_cast<int>(r),
                                             notice.column + static_cast<int>(c)));
        notice.covered.push_back(std::move(cells));
        platform::PokeCells(notice.row + static_cast<int>(r), notice.column, rows[r],
                            NoticeAttribute());
    }
}

void TakeNoticeAway() {
    ShownNotice& notice = State.notice;
    if (!notice.shown) return;
    for (std::size_t r = 0; r < notice.covered.size(); ++r) {
        for (std::size_t c = 0; c < notice.covered[r].size(); ++c) {
            // Put back one cell at a time because neighbouring cells may differ in attribute,
            // while PokeCells takes a single attribute for its whole text.
            const platform::Cell cell = notice.covered[r][c];
            platform::PokeCells(notice.row + static_cast<int>(r),
                                notice.column + static_cast<int>(c),
                                std::string(1, static_cast<char>(cell.character)), cell.attribute);
        }
    }
    // Clears the shown mark together with the saved cells, so a second call returns at once and
    // cannot paint old cells over newer output.
    notice = ShownNotice{};
}

}  // namespace door
