// Command-line parsing: each option is a row of a table of names and what they set.
#include "frame/settings.h"

#include <array>
#include <string_view>

#include "platform/options.h"
#include "version.h"

namespace frame {
namespace {

using platform::options::Argument;
using platform::options::OptionSpec;

// One row per option: its spelling and what it does to the settings (the value is empty for
// options that take none).
struct SettingOption {
    std::string_view longName;
    char shortName;
    Argument argument;
    void (*apply)(Settings&, const std::string& value);
};

constexpr std::array<SettingOption, 11> SettingOptions{{
    {"online", 0, Argument::None, [](Settings& s, const std::string&) { s.runMode = RunMode::Online; }},
    {"telnet", 0, Argument::None, [](Settings& s, const std::string&) { s.telnet = true; }},
    {"offline", 0, Argument::None, [](Settings& s, const std::string&) { s.runMode = RunMode::Offline; }},
    {"color", 0, Argument::None, [](Settings& s, const std::string&) { s.display = DisplayChoice::Color; }},
    {"mono", 0, Argument::None, [](Settings& s, const std::string&) { s.display = DisplayChoice::Mono; }},
    {"cp437", 0, Argument::None,
     [](Settings& s, const std::string&) { s.encoding = platform::terminal::Encoding::Cp437; }},
    {"utf8", 0, Argument::None,
     [](Settings& s, const std::string&) { s.encoding = platform::terminal::Encoding::Utf8; }},
    {"help", 'h', Argument::None, [](Settings& s, const std::string&) { s.showHelp = true; }},
    {"version", 0, Argument::None, [](Settings& s, const std::string&) { s.showVersion = true; }},
    {"door-file", 0, Argument::Required, [](Settings& s, const std::string& v) { s.doorFile = v; }},
    {"printer", 0, Argument::Required, [](Settings& s, const std::string& v) { s.printer = v; }},
}};

// The parser's view of the same rows: an option is known by its row number.
constexpr auto OptionTable = [] {
    std::array<OptionSpec, SettingOptions.size()> table{};
    for (std::size_t row = 0; row < SettingOptions.size(); ++row)
        table[row] = {SettingOptions[row].longName, SettingOptions[row].shortName,
                      SettingOptions[row].argument, static_cast<int>(row)};
    return table;
}();

}  // namespace

ParsedSettings ParseSettings(const std::vector<std::string>& arguments) {
    ParsedSettings parsed;
    const platform::options::CommandLine line =
        platform::options::ParseCommandLine(OptionTable, arguments);
    if (!line.error.empty()) {
        parsed.error = line.error;
        return parsed;
    }
    if (!line.operands.empty()) {
        parsed.error = "unexpected argument: " + line.operands.front();
        return parsed;
    }
    for (const platform::options::ParsedOption& option : line.options)
        SettingOptions[option.id].apply(parsed.settings, option.value);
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
           "  --help, -h         show this text and end\n"
           "  --version          show the version and end\n"
           "\n"
           "The terminal must be at least 80 columns by 24 rows. The user's manual\n"
           "(docs/MANUAL.md) describes every screen and its keys.\n";
}

std::string VersionText() { return "Kestrova " KESTROVA_VERSION "\n"; }

}  // namespace frame
