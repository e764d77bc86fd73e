// Program entry: the command line, then the whole run on the terminal or the caller's line.
#include <cstdio>
#include <string>
#include <vector>

#include "frame/program.h"
#include "frame/settings.h"
#include "platform/system/descriptors.h"
#include "platform/system/options.h"

// Turns the command line into one of four outcomes, tested in order. A parsing problem goes to
// standard error with status 2; help or version wanted while standard output is closed gives 1;
// help, which wins over version, or version is printed with 0; otherwise RunKestrova makes the run
// and supplies the status.
int main(int argc, char** argv) {
    const auto closed = platform::descriptors::OpenStandardDescriptors();
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const frame::ParsedSettings parsed = frame::ParseSettings(arguments);
    if (parsed.problem) {
        std::fputs(
            platform::options::CommandLineErrorText("kestrova", parsed.problem->text).c_str(),
            stderr);
        return 2;
    }
    if (closed.outputClosed && (parsed.settings.showHelp || parsed.settings.showVersion)) {
        std::fprintf(stderr, "kestrova: %s.\n", frame::ClosedOutputProblem);
        return 1;
    }
    if (parsed.settings.showHelp) {
        std::fputs(frame::UsageText().c_str(), stdout);
        return 0;
    }
    if (parsed.settings.showVersion) {
        std::fputs(frame::VersionText().c_str(), stdout);
        return 0;
    }
    return frame::RunKestrova(parsed.settings);
}
