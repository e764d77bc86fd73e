// Ending: every way out of the program, with exit status 0; the platform's end steps close the
// files and remove the clock's hook first.
#pragma once

namespace frame {

[[noreturn]] void Ending();

}  // namespace frame
