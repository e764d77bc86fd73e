// The viewer subsystem's state in one place: the pages of the home on the long view and the
// keeping commands handed in. One assignment (State = {}) sets it afresh.
#pragma once

#include <array>
#include <string>

namespace viewer {

inline constexpr int LongViewLineCount = 20;

// Lines 1 to 20 (entry 0 unused); an empty line has no characters and leaves its row alone.
struct LongViewPage {
    std::array<std::string, LongViewLineCount + 1> lines;
};

// Page 1 and page 2 (entry 0 unused).
using LongViewPages = std::array<LongViewPage, 3>;

// "S" and "P" on the long view: keeping the home on view, carried out by the output subsystem
// and handed in at start-up. A command not handed in does nothing.
struct KeepCommands {
    void (*saveHome)() = nullptr;
    void (*printHome)() = nullptr;
};

struct ViewerState {
    // The pages of the home on view, rebuilt each time the long view draws a home; what a save
    // or a print writes.
    LongViewPages currentHomePages;
    KeepCommands homeKeeping;
};

inline ViewerState State;

}  // namespace viewer
