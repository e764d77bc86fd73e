// Off-line display detection: the command line first, then NO_COLOR and the terminal type.
#include "frame/display_setup.h"

#include <gtest/gtest.h>

#include "screen/run_mode.h"
#include "screen/screen.h"
#include "support/case_names.h"

namespace {

// Each row is turned into off-line display facts, DisplaySetUp() runs once on them, and the
// monitor kind it leaves in screen::State is compared with the row's expected one. Inputs and
// result both travel through global State objects, so the test writes them all before the call.
struct DisplayCase {
    frame::DisplayChoice choice;
    bool noColor;
    const char* term;  // nullptr: TERM not set
    screen::Monitor expected;
};

class DisplayDetection : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(DisplayDetection, ChoosesColourOnlyForTerminalsThatShowIt) {
    const DisplayCase& c = GetParam();
    screen::State.currentRunMode = screen::RunMode::Offline;
    // A null term becomes a false flag with an empty string, so an unset TERM reaches the set-up
    // without a null pointer being read.
    frame::State.currentDisplayFacts =
        frame::DisplayFacts{c.choice, c.noColor, c.term != nullptr, c.term ? c.term : "", 80};
    // Cleared first, so that a kind left by an earlier row cannot pass for this row's answer.
    screen::State.monitorKind = screen::Monitor::Unset;
    frame::DisplaySetUp();
    EXPECT_EQ(screen::State.monitorKind, c.expected);
}

using frame::DisplayChoice;
using screen::Monitor::Color;
using screen::Monitor::Mono;
INSTANTIATE_TEST_SUITE_P(
    Table, DisplayDetection,
    ::testing::Values(DisplayCase{DisplayChoice::Detect, false, "xterm-256color", Color},
                      DisplayCase{DisplayChoice::Detect, false, "linux", Color},
                      DisplayCase{DisplayChoice::Detect, false, "screen", Color},
                      DisplayCase{DisplayChoice::Detect, true, "xterm-256color", Mono},
                      DisplayCase{DisplayChoice::Detect, false, nullptr, Mono},
                      DisplayCase{DisplayChoice::Detect, false, "dumb", Mono},
                      DisplayCase{DisplayChoice::Detect, false, "vt100", Mono},
                      DisplayCase{DisplayChoice::Detect, false, "vt220-am", Mono},
                      DisplayCase{DisplayChoice::Detect, false, "xterm-mono", Mono},
                      DisplayCase{DisplayChoice::Color, true, "dumb", Color},
                      DisplayCase{DisplayChoice::Mono, false, "xterm-256color", Mono}),
    [](const auto& info) {
        // The suite needs a different name for each row, made of characters GoogleTest accepts.
        // The row {Detect, false, nullptr}, for example, becomes "Detect_NoTerm".
        const auto& c = info.param;
        const char* choice = c.choice == DisplayChoice::Color  ? "Color"
                             : c.choice == DisplayChoice::Mono ? "Mono"
                                                               : "Detect";
        return std::string(choice) + (c.noColor ? "_NoColor_" : "_") +
               (c.term ? testsupport::LettersAndDigits(c.term) : std::string("NoTerm"));
    });

}  // namespace
