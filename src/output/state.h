// The output subsystem's state in one place: the printer of this run. One assignment
// (State = {}) sets it afresh.
#pragma once

#include <string>

namespace output {

struct OutputState {
    std::string printerSetting = "lpr";  // the --printer setting, set at start-up
};

inline OutputState State;

}  // namespace output
