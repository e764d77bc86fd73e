// Ending: every way out of the program passes here: files closed, clock hook removed, exit 0.
#pragma once

namespace frame {

[[noreturn]] void Ending();

}  // namespace frame
