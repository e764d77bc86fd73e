// The output subsystem's state in one place: the printer of this run. One assignment
// (State = {}) sets it afresh; PrinterSetting is the name the screens use.
#pragma once

#include <string>

namespace output {

struct OutputState {
    std::string PrinterSetting = "lpr";  // the --printer setting, set at start-up
};

inline OutputState State;

inline std::string& PrinterSetting = State.PrinterSetting;

}  // namespace output
