// The printer: a device opened for appending, or a command spawned without a shell (its words
// as the argument vector) reading the output on its standard input; both within a deadline.
#include "output/printer.h"

#include <algorithm>

#include "platform/system/process.h"
#include "platform/terminal/terminal.h"

namespace output {
namespace {

constexpr std::string_view DevicePrefix = "/dev/";

PrinterOutcome ToPrinterOutcome(platform::process::FeedOutcome outcome) {
    using platform::process::FeedOutcome;
    switch (outcome) {
        case FeedOutcome::Fed:
            return PrinterOutcome::Printed;
        case FeedOutcome::CannotStart:
            return PrinterOutcome::CannotStart;
        case FeedOutcome::NotAccepted:
            return PrinterOutcome::NotAccepted;
        case FeedOutcome::Failed:
            return PrinterOutcome::Failed;
        case FeedOutcome::TimedOut:
            return PrinterOutcome::TimedOut;
    }
    return PrinterOutcome::Failed;
}

}  // namespace

std::vector<std::string> PrinterCommandWords(std::string_view setting) {
    std::vector<std::string> words;
    std::size_t position = 0;
    while (position < setting.size()) {
        const std::size_t start = setting.find_first_not_of(" \t", position);
        if (start == std::string_view::npos) break;
        const std::size_t end = std::min(setting.find_first_of(" \t", start), setting.size());
        words.emplace_back(setting.substr(start, end - start));
        position = end;
    }
    return words;
}

PrinterOutcome SendToPrinter(std::string_view setting, std::string_view text,
                             std::chrono::milliseconds timeout) {
    const std::vector<std::string> words = PrinterCommandWords(setting);
    if (words.empty()) return PrinterOutcome::NotSet;
    // What is on screen ("Printing Please Wait") is shown before the wait begins.
    platform::terminal::Flush();
    const platform::process::Deadline deadline = std::chrono::steady_clock::now() + timeout;
    if (words.size() == 1 && words[0].starts_with(DevicePrefix)) {
        return ToPrinterOutcome(platform::process::FeedDevice(words[0], text, deadline));
    }
    return ToPrinterOutcome(platform::process::FeedCommand(words, text, deadline));
}

}  // namespace output
