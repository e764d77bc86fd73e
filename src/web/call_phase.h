// Where a kestrova-web call stands, and the moves between its phases: one table, which the
// call's every move is checked against.
#pragma once

#include <algorithm>
#include <array>

namespace web {

// A call moves only along CallPhaseMoves, and never back to Starting.
enum class CallPhase {
    Starting,     // the handshake, the limits and the door's start
    Connected,    // the door runs and the caller's line relays to it
    LineDown,     // the door runs; the line dropped, and the caller may call back
    CallingBack,  // the door runs; a new token goes out on the line of a call back
    DoorClosing,  // the door closed its line: it is hung up if it has not ended in a moment
    HungUp,       // the door was hung up (or killed a moment later) and is ending
    Ended,        // the door has ended and been reaped, or never started
};

struct CallPhaseMove {
    CallPhase from;
    CallPhase to;
};
inline constexpr std::array CallPhaseMoves{
    CallPhaseMove{CallPhase::Starting, CallPhase::Connected},
    CallPhaseMove{CallPhase::Starting, CallPhase::Ended},  // refused, or the door failed
    CallPhaseMove{CallPhase::Connected, CallPhase::LineDown},
    CallPhaseMove{CallPhase::Connected, CallPhase::DoorClosing},
    CallPhaseMove{CallPhase::Connected, CallPhase::HungUp},
    CallPhaseMove{CallPhase::Connected, CallPhase::Ended},
    CallPhaseMove{CallPhase::LineDown, CallPhase::CallingBack},
    CallPhaseMove{CallPhase::LineDown, CallPhase::DoorClosing},
    CallPhaseMove{CallPhase::LineDown, CallPhase::HungUp},
    CallPhaseMove{CallPhase::LineDown, CallPhase::Ended},
    CallPhaseMove{CallPhase::CallingBack, CallPhase::Connected},  // the token went out
    CallPhaseMove{CallPhase::CallingBack, CallPhase::LineDown},   // it did not: still down
    CallPhaseMove{CallPhase::CallingBack, CallPhase::DoorClosing},
    CallPhaseMove{CallPhase::CallingBack, CallPhase::HungUp},
    CallPhaseMove{CallPhase::CallingBack, CallPhase::Ended},
    CallPhaseMove{CallPhase::DoorClosing, CallPhase::HungUp},
    CallPhaseMove{CallPhase::DoorClosing, CallPhase::Ended},
    CallPhaseMove{CallPhase::HungUp, CallPhase::Ended},
};

constexpr bool CallMayMove(CallPhase from, CallPhase to) {
    return std::ranges::any_of(CallPhaseMoves, [from, to](const CallPhaseMove& move) {
        return move.from == from && move.to == to;
    });
}

}  // namespace web
