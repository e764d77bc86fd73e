// The end of the program: EndProgram runs the end steps (files closed, the clock's hook removed)
// and throws ProgramEnd, which the program entry (or a test) catches, so every way out unwinds
// through one place and returns the exit status. Feeding text to a device or a child command.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct ProgramEnd {
    int status = 0;
};

// A step the end of the program takes, registered by the subsystem that needs it (once is
// enough: a step already registered is not added again). Steps run in the order registered,
// after every file has been closed.
using EndStep = void (*)();
void AddEndStep(EndStep step);

[[noreturn]] void EndProgram(int status);

}  // namespace platform

namespace platform::process {

using Deadline = std::chrono::steady_clock::time_point;

enum class FeedOutcome {
    Fed,          // all of the text was taken (and the command ended with status 0)
    CannotStart,  // the command cannot be run, or the device cannot be opened
    NotAccepted,  // the command or device did not take all of the text
    Failed,       // the command ended with a failure status
    TimedOut,     // the command did not finish in time and was stopped
};

// Appends `text` to the device at `path`, opened without blocking; gives up at the deadline or
// when the user's line has gone.
FeedOutcome FeedDevice(const std::string& path, std::string_view text, Deadline deadline);

// Starts the command `words` (words[0] looked up on PATH, no shell) with `text` on its standard
// input, its output and errors to /dev/null, default signal handling and its own process group;
// waits for it until the deadline (or a hang-up), then stops it with all it started.
FeedOutcome FeedCommand(const std::vector<std::string>& words, std::string_view text,
                        Deadline deadline);

}  // namespace platform::process
