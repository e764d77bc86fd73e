// Command-line parsing: each option is a row of a table of names and what they set.
#include "frame/settings.h"

#include <array>
#include <functional>
#include <string_view>

namespace frame {
namespace {

struct FlagOption {
    std::string_view name;
    void (*apply)(Settings&);
};

constexpr std::array<FlagOption, 9> FlagOptions{{
    {"--online", [](Settings& s) { s.runMode = RunMode::Online; }},
    {"--telnet", [](Settings& s) { s.telnet = true; }},
    {"--offline", [](Settings& s) { s.runMode = RunMode::Offline; }},
    {"--color", [](Settings& s) { s.display = DisplayChoice::Color; }},
    {"--mono", [](Settings& s) { s.display = DisplayChoice::Mono; }},
    {"--cp437", [](Settings& s) { s.encoding = platform::terminal::Encoding::Cp437; }},
    {"--utf8", [](Settings& s) { s.encoding = platform::terminal::Encoding::Utf8; }},
    {"--help", [](Settings& s) { s.showHelp = true; }},
    {"--version", [](Settings& s) { s.showVersion = true; }},
}};

struct ValueOption {
    std::string_view name;
    std::string Settings::*field;
};

constexpr std::array<ValueOption, 2> ValueOptions{{
    {"--door-file", &Settings::doorFile},
    {"--printer", &Settings::printer},
}};

}  // namespace

ParsedSettings ParseSettings(const std::vector<std::string>& arguments) {
    ParsedSettings parsed;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        bool known = false;
        for (const FlagOption& option : FlagOptions) {
            if (argument == option.name) {
                option.apply(parsed.settings);
                known = true;
            }
        }
        for (const ValueOption& option : ValueOptions) {
            const std::string withEquals = std::string(option.name) + "=";
            if (argument == option.name) {
                if (i + 1 >= arguments.size()) {
                    parsed.error = argument + " needs a value";
                    return parsed;
                }
                parsed.settings.*option.field = arguments[++i];
                known = true;
            } else if (argument.rfind(withEquals, 0) == 0) {
                parsed.settings.*option.field = argument.substr(withEquals.size());
                known = true;
            }
        }
        if (!known) {
            parsed.error = "unknown option: " + argument;
            return parsed;
        }
    }
    // Whoever is at the other end of a telnet connection is a caller, never the operator.
    if (parsed.settings.telnet) parsed.settings.runMode = RunMode::Online;
    return parsed;
}

platform::terminal::Encoding OutputEncoding(const Settings& settings) {
    if (settings.encoding) return *settings.encoding;
    return settings.runMode == RunMode::Online ? platform::terminal::Encoding::Cp437
                                               : platform::terminal::Encoding::Utf8;
}

std::string UsageText() {
    return "Usage: kestrova [options]\n"
           "Search the listing databases (NAME.HMS with NAME.DAT) of the current directory.\n"
           "Off-line (the default) at your own terminal; on-line as a door that a\n"
           "bulletin-board system starts for a caller.\n"
           "\n"
           "  --online           run as a door for a bulletin-board caller on standard\n"
           "                     input and output\n"
           "  --telnet           the caller is on a telnet connection on standard input\n"
           "                     and output, with no board in between (implies --online)\n"
           "  --door-file PATH   the door-information file (on-line): DORINFO1.DEF or\n"
           "                     DOOR32.SYS; default /rbbs/DORINFO1.DEF (any letter case)\n"
           "  --offline          run off-line (the default)\n"
           "  --color, --mono    colour or monochrome screens (default: what the terminal\n"
           "                     can show; NO_COLOR gives monochrome; on-line the caller\n"
           "                     is asked)\n"
           "  --utf8, --cp437    output characters as UTF-8 (default off-line) or as raw\n"
           "                     code page 437 (default on-line)\n"
           "  --printer CMD|DEV  where Print sends a home: a command run without a shell,\n"
           "                     reading the home on its standard input, or a device under\n"
           "                     /dev/; default lpr\n"
           "  --help             show this text and end\n"
           "  --version          show the version and end\n"
           "\n"
           "The terminal must be at least 80 columns by 24 rows. The user's manual\n"
           "(docs/MANUAL.md) describes every screen and its keys.\n";
}

std::string VersionText() { return "Kestrova 2.11\n"; }

}  // namespace frame
