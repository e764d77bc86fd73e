// Ending: every way out of the program passes here: files closed, clock hook removed, exit 0.
#pragma once

namespace frame {

// How a call ended, as the call log names it.
enum class CallEnd { Quit, HangUp, Idle, Time, Error };

[[noreturn]] void Ending(CallEnd how = CallEnd::Quit);

}  // namespace frame
