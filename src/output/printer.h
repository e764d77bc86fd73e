// Reaching the printer set for the run: a command started without a shell with the output on
// its standard input, or a device (a path under /dev/) appended to. Waits are bounded.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace output {

enum class PrinterOutcome {
    Printed,
    NotSet,       // the printer setting is empty
    CannotStart,  // the command cannot be run, or the device cannot be opened
    NotAccepted,  // the command or device did not take all of the output
    Failed,       // the command ended with a failure status
    TimedOut,     // the command did not finish in time and was stopped
};

inline constexpr std::chrono::milliseconds PrinterTimeout{30000};

// The command's words: the setting split on blanks and tabs.
std::vector<std::string> PrinterCommandWords(std::string_view setting);

// Sends `text` to the printer named by `setting` (a device path under /dev/, or a command).
PrinterOutcome SendToPrinter(std::string_view setting, std::string_view text,
                             std::chrono::milliseconds timeout = PrinterTimeout);

}  // namespace output
