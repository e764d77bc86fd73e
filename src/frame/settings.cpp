// Command-line parsing: each option is a row of a table of names and what they set.
#include "frame/settings.h"

#include <array>
#include <charconv>
#include <string_view>

#include "platform/system/options.h"
#include "platform/terminal/keyboard.h"
#include "version.h"

namespace frame {
namespace {

using platform::options::Argument;
using platform::options::OptionRow;

// One row per option: its spelling and what it does to the settings (the value is empty for
// options that take none), and for a value that must have a certain form, what is wrong with
// one that has not (empty when the value is good).
struct SettingOption {
    // Spelled without the leading dashes. The check messages and UsageText spell the option out
    // again by hand, so a rename has to be made in each of those places.
    std::string_view longName;
    // 0 in a row that has no one-letter form; only help has one, 'h'.
    char shortName;
    Argument argument;
    // A plain function pointer, so the lambdas in the table cannot capture anything and work only
    // on the settings they are handed. It has no way to report a problem, which is why the check
    // runs first.
    void (*apply)(Settings&, const std::string& value);
    // Left null by the rows that take no value or accept whatever text they are given, such as
    // door-file and printer; ParseSettings tests for null before calling it.
    platform::MaybeProblem (*check)(const std::string& value) = nullptr;
};

struct CharsetName {
    std::string_view name;
    Charset charset;
};

// Names match exactly, letter case included, so "UTF8" is refused. CheckCharset's message lists
// the same three names by hand and has to follow a change here.
constexpr std::array<CharsetName, 3> CharsetNames{{
    {"auto", Charset::Auto},
    {"cp437", Charset::Cp437},
    {"utf8", Charset::Utf8},
}};

// Both bounds are themselves allowed. They are written out again in CheckEscapeWait's message and
// in the usage text, which do not follow a change made here.
constexpr int FewestEscapeWaitMilliseconds = 1;
constexpr int MostEscapeWaitMilliseconds = 10000;
// Off-line the keyboard's own wait: a local terminal sends a key's sequence in one write.
constexpr int OfflineEscapeWaitMilliseconds = platform::keyboard::EscapeDelayMilliseconds;
// A caller's line can split a key's sequence across packets that arrive apart; a quarter of a
// second is what doors usually allow.
constexpr int OnlineEscapeWaitMilliseconds = 250;

// Serves both the check and the apply step of --charset, so a name the check accepts is sure to
// give a value when it is applied.
std::optional<Charset> CharsetNamed(std::string_view name) {
    for (const CharsetName& entry : CharsetNames)
        if (entry.name == name) return entry.charset;
    return std::nullopt;
}

platform::MaybeProblem CheckCharset(const std::string& value) {
    if (CharsetNamed(value)) return {};
    return platform::BadData("--charset must be auto, cp437 or utf8, not \"" + value + "\"");
}

// Reads a decimal int that must fill the whole text. "250" gives 250 and "-5" gives -5; "", "+5",
// " 5", "12ms" and "99999999999" give nothing, the last because it does not fit an int.
std::optional<int> WholeNumber(std::string_view text) {
    int number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // from_chars stops without an error at the first character that is no digit: "12ms" reads as
    // 12 with `end` at the "m". Comparing `end` with the end of the text is what refuses such a
    // value.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return number;
}

platform::MaybeProblem CheckEscapeWait(const std::string& value) {
    const std::optional<int> number = WholeNumber(value);
    // The optional is tested before it is read, so text that is no number falls through to the
    // same message as one out of range, such as 0 or 10001.
    if (number && *number >= FewestEscapeWaitMilliseconds && *number <= MostEscapeWaitMilliseconds)
        return {};
    return platform::BadData("--esc-wait needs a whole number of milliseconds from 1 to 10000");
}

// A whole number from `fewest` to `most`, or what is wrong with the value.
platform::MaybeProblem CheckRange(std::string_view option, const std::string& value, int fewest,
                                  int most, std::string_view what) {
    // The limits are inclusive and the message is built from them, so it stays true when a
    // caller's limits change. For --node it reads "--node needs a whole number (the node) from 1
    // to 9999".
    const std::optional<int> number = WholeNumber(value);
    if (number && *number >= fewest && *number <= most) return {};
    return platform::BadData(std::string(option) + " needs a whole number " + std::string(what) +
                             " from " + std::to_string(fewest) + " to " + std::to_string(most));
}

constexpr int MostNodes = 9999;
// 24 hours in minutes. CheckCallMinutes uses it as well, so a change moves the ceiling of both
// time limits.
constexpr int MostIdleMinutes = 1440;

platform::MaybeProblem CheckNode(const std::string& value) {
    return CheckRange("--node", value, 1, MostNodes, "(the node)");
}

// 0 is let through because it is the setting for no limit; negative numbers are refused.
platform::MaybeProblem CheckIdleMinutes(const std::string& value) {
    return CheckRange("--idle-minutes", value, 0, MostIdleMinutes, "of minutes");
}

platform::MaybeProblem CheckCallMinutes(const std::string& value) {
    return CheckRange("--call-minutes", value, 0, MostIdleMinutes, "of minutes");
}

// The range of a signed 16-bit number. Negative levels are valid here, which works because
// WholeNumber reads a minus sign.
platform::MaybeProblem CheckAddressLevel(const std::string& value) {
    return CheckRange("--address-level", value, -32768, 32767, "(a security level)");
}

struct SocketKindName {
    std::string_view name;
    SocketKind kind;
};

// Unsaid has no row, so it cannot be asked for by name; it is what remains when --socket is not
// given.
constexpr std::array<SocketKindName, 2> SocketKindNames{{
    {"telnet", SocketKind::Telnet},
    {"raw", SocketKind::Raw},
}};

// Unsaid doubles as the answer for an unknown name, and CheckSocketKind relies on that. A row that
// mapped a name to Unsaid would be refused as unknown.
SocketKind SocketKindNamed(std::string_view name) {
    for (const SocketKindName& entry : SocketKindNames)
        if (entry.name == name) return entry.kind;
    return SocketKind::Unsaid;
}

platform::MaybeProblem CheckSocketKind(const std::string& value) {
    if (SocketKindNamed(value) != SocketKind::Unsaid) return {};
    return platform::BadData("--socket must be telnet or raw, not \"" + value + "\"");
}

// Judges only the form of the address and drops the result; the apply step reads the value again.
// Whether the address may be used is left to CheckTogether, since --connect-remote may come later
// on the command line than --connect.
platform::MaybeProblem CheckConnect(const std::string& value) {
    if (platform::board_connection::ReadBoardAddress(value)) return {};
    return platform::BadData(
        "--connect needs HOST:PORT, the host a numeric address (127.0.0.1, [::1]) or "
        "localhost and the port 1-65535, not \"" +
        value + "\"");
}

// What is wrong with the settings as a whole once every option is read (none: nothing).
platform::MaybeProblem CheckTogether(const Settings& settings) {
    // The rules below concern --connect alone and read the address through the optional, so this
    // return has to stay ahead of them. --connect-remote without --connect is accepted and changes
    // nothing here.
    if (!settings.connectTo) return {};
    // Each of the two says where the caller's line is: --telnet on standard input and output,
    // --connect on a connection of its own.
    if (settings.telnet) return platform::BadData("--connect and --telnet cannot be used together");
    // Connecting beyond this machine takes a second, explicit option, so a mistyped host ends in a
    // message and not in a connection to another machine.
    if (!settings.connectRemote && !platform::ip_address::IsLoopback(settings.connectTo->address)) {
        return platform::BadData(
            "--connect " + platform::board_connection::BoardAddressText(*settings.connectTo) +
            " is not on this machine's loopback (127.0.0.1, [::1]); add --connect-remote "
            "to reach a board elsewhere");
    }
    return {};
}

// An empty dataDirectory means the current directory, so --dir "" would otherwise pass silently
// for the default, for instance when a script's variable is unset.
platform::MaybeProblem CheckDirectory(const std::string& value) {
    if (!value.empty()) return {};
    return platform::BadData("--dir needs a directory, not an empty value");
}

// An empty logFile means no call log, so an empty value let through would switch the log off
// without a word.
platform::MaybeProblem CheckLog(const std::string& value) {
    if (!value.empty()) return {};
    return platform::BadData("--log needs a file (or - for standard error), not an empty value");
}

// Row order is free, as ids are taken from it below, but the size must match. With more rows than
// 23 this does not compile; with fewer, the array is filled up with rows whose name is empty and
// whose apply is null. Rows may set the same field, as charset, cp437 and utf8 do; the one applied
// last wins.
constexpr std::array<SettingOption, 23> SettingOptions{{
    {"online", 0, Argument::None,
     [](Settings& s, const std::string&) { s.runMode = RunMode::Online; }},
    {"telnet", 0, Argument::None, [](Settings& s, const std::string&) { s.telnet = true; }},
    {"offline", 0, Argument::None,
     [](Settings& s, const std::string&) { s.runMode = RunMode::Offline; }},
    {"color", 0, Argument::None,
     [](Settings& s, const std::string&) { s.display = DisplayChoice::Color; }},
    {"mono", 0, Argument::None,
     [](Settings& s, const std::string&) { s.display = DisplayChoice::Mono; }},
    {"charset", 0, Argument::Required,
     [](Settings& s, const std::string& v) { s.charset = CharsetNamed(v); }, CheckCharset},
    {"cp437", 0, Argument::None,
     [](Settings& s, const std::string&) { s.charset = Charset::Cp437; }},
    {"utf8", 0, Argument::None, [](Settings& s, const std::string&) { s.charset = Charset::Utf8; }},
    {"esc-wait", 0, Argument::Required,
     [](Settings& s, const std::string& v) { s.escapeWaitMilliseconds = WholeNumber(v); },
     CheckEscapeWait},
    {"help", 'h', Argument::None, [](Settings& s, const std::string&) { s.showHelp = true; }},
    {"version", 0, Argument::None, [](Settings& s, const std::string&) { s.showVersion = true; }},
    {"door-file", 0, Argument::Required, [](Settings& s, const std::string& v) { s.doorFile = v; }},
    {"printer", 0, Argument::Required, [](Settings& s, const std::string& v) { s.printer = v; }},
    {"dir", 0, Argument::Required, [](Settings& s, const std::string& v) { s.dataDirectory = v; },
     CheckDirectory},
    {"log", 0, Argument::Required, [](Settings& s, const std::string& v) { s.logFile = v; },
     CheckLog},
    {"node", 0, Argument::Required,
     [](Settings& s, const std::string& v) { s.node = WholeNumber(v); }, CheckNode},
    {"socket", 0, Argument::Required,
     [](Settings& s, const std::string& v) { s.socketKind = SocketKindNamed(v); }, CheckSocketKind},
    {"connect", 0, Argument::Required,
     [](Settings& s, const std::string& v) {
         // The second reading of the same text; CheckConnect has already seen it yield an address,
         // so connectTo is set after this.
         s.connectTo = platform::board_connection::ReadBoardAddress(v);
     },
     CheckConnect},
    {"connect-remote", 0, Argument::None,
     [](Settings& s, const std::string&) { s.connectRemote = true; }},
    {"idle-minutes", 0, Argument::Required,
     [](Settings& s, const std::string& v) { s.idleMinutes = WholeNumber(v).value_or(0); },
     CheckIdleMinutes},
    {"time-limit", 0, Argument::None, [](Settings& s, const std::string&) { s.timeLimit = true; }},
    {"call-minutes", 0, Argument::Required,
     [](Settings& s, const std::string& v) { s.callMinutes = WholeNumber(v).value_or(0); },
     CheckCallMinutes},
    {"address-level", 0, Argument::Required,
     [](Settings& s, const std::string& v) { s.addressLevel = WholeNumber(v).value_or(0); },
     CheckAddressLevel},
}};

// The parser's view of the same rows: an option is known by its row number.
constexpr auto OptionTable = [] {
    // Filled at compile time from SettingOptions, so a new option needs a row only there and the
    // parser's names cannot drift from the actions.
    std::array<OptionRow, SettingOptions.size()> table{};
    for (std::size_t row = 0; row < SettingOptions.size(); ++row)
        table[row] = {SettingOptions[row].longName, SettingOptions[row].shortName,
                      SettingOptions[row].argument, static_cast<int>(row)};
    return table;
}();

}  // namespace

// Checks and applies the options one at a time and stops at the first problem. The settings
// returned with a problem hold just the options before it, so look at `problem` before using them.
// The run mode is settled last: --telnet together with --offline still ends as Online.
ParsedSettings ParseSettings(const std::vector<std::string>& arguments) {
    ParsedSettings parsed;
    const platform::options::CommandLine line =
        platform::options::ParseOptionsOnly(OptionTable, arguments);
    // The parser's own problem comes back before any option is applied, so the settings are still
    // the defaults.
    if (line.problem) {
        parsed.problem = line.problem;
        return parsed;
    }
    for (const platform::options::ParsedOption& option : line.options) {
        // The id is the row number that OptionTable gave out, so it indexes the table directly.
        // Both tables must keep the same order.
        const SettingOption& row = SettingOptions[option.id];
        // Has to come before apply, which hides bad values: --idle-minutes abc would become 0
        // through value_or, and so no limit at all.
        if (row.check != nullptr) parsed.problem = row.check(option.value);
        if (parsed.problem) return parsed;
        row.apply(parsed.settings, option.value);
    }
    // Waits until the loop is over because it compares options with each other, and they may be
    // given in any order.
    parsed.problem = CheckTogether(parsed.settings);
    if (parsed.problem) return parsed;
    // Whoever is at the other end of a telnet connection or a board's port is a caller, never
    // the operator.
    if (parsed.settings.telnet || parsed.settings.connectTo)
        parsed.settings.runMode = RunMode::Online;
    return parsed;
}

// May return Auto, which is still a question to put to the terminal and not a final character set.
// An explicit --charset auto is kept off-line too, where the default would be Utf8.
Charset ChosenCharset(const Settings& settings) {
    if (settings.charset) return *settings.charset;
    return settings.runMode == RunMode::Online ? Charset::Auto : Charset::Utf8;
}

// Like ChosenCharset, depends on runMode, so it needs the settings as ParseSettings returns them,
// after --telnet or --connect has made the run on-line.
int EscapeWait(const Settings& settings) {
    if (settings.escapeWaitMilliseconds) return *settings.escapeWaitMilliseconds;
    return settings.runMode == RunMode::Online ? OnlineEscapeWaitMilliseconds
                                               : OfflineEscapeWaitMilliseconds;
}

std::string DoorFileSetting(const Settings& settings) {
    constexpr std::string_view NodeMark = "{node}";
    // Without --node the mark is filled with 1: "DORINFO{node}.DEF" becomes "DORINFO1.DEF".
    const std::string node = std::to_string(settings.node.value_or(1));
    if (settings.doorFile.empty()) {
        // --node 3 alone gives "/rbbs/DORINFO3.DEF". With neither option the result is empty,
        // which tells the caller to use the default location.
        return settings.node ? "/rbbs/DORINFO" + node + ".DEF" : std::string();
    }
    std::string path = settings.doorFile;
    // Replaces every mark: "/bbs/{node}/DOOR{node}.SYS" with node 2 becomes "/bbs/2/DOOR2.SYS".
    // Each search starts again from the front, yet the loop ends, because the digits put in can
    // never form a new mark.
    for (std::size_t at; (at = path.find(NodeMark)) != std::string::npos;)
        path.replace(at, NodeMark.size(), node);
    return path;
}

// Written by hand, apart from the table and the constants. A new option, or a change to a default
// such as 60, 250 or 30 or to a range, has to be carried over here. KESTROVA_MANUAL must be a
// string literal, since it is joined to its neighbours at compile time.
std::string UsageText() {
    return "Usage: kestrova [options]\n"
           "Search the listing databases (NAME.HMS with NAME.DAT) of the current directory\n"
           "(or of --dir).\n"
           "Off-line (the default) at your own terminal; on-line as a door that a\n"
           "bulletin-board system starts for a caller.\n"
           "\n"
           "  --online           run as a door for a bulletin-board caller on standard\n"
           "                     input and output\n"
           "  --telnet           the caller is on a telnet connection on standard input\n"
           "                     and output, with no board in between (implies --online)\n"
           "  --door-file PATH   the door-information file (on-line): DORINFO1.DEF,\n"
           "                     DOOR.SYS or DOOR32.SYS, {node} standing for the node;\n"
           "                     default /rbbs/DORINFO<node>.DEF (any letter case)\n"
           "  --node N           the board's node of this call (1-9999); default: the\n"
           "                     door file's node, or 1\n"
           "  --socket KIND      what a DOOR32.SYS socket carries: telnet (the caller's\n"
           "                     telnet connection, negotiated as --telnet does) or raw\n"
           "                     (a plain 8-bit stream); default: telnet commands taken\n"
           "                     out of the input, nothing offered\n"
           "  --connect HOST:PORT\n"
           "                     connect to the board's port for the caller and serve\n"
           "                     the call on it as on a DOOR32.SYS socket (implies\n"
           "                     --online); HOST 127.0.0.1, [::1] or localhost\n"
           "  --connect-remote   let --connect reach a board on another machine\n"
           "  --offline          run off-line (the default)\n"
           "  --color, --mono    colour or monochrome screens (default: what the terminal\n"
           "                     can show; NO_COLOR gives monochrome; on-line the caller\n"
           "                     is asked)\n"
           "  --charset SET      characters as utf8, as raw code page 437 (cp437), or\n"
           "                     auto: as the terminal shows them, asked of it at the\n"
           "                     start (no answer in 500 ms, up to 3 s on a slow\n"
           "                     telnet line: cp437); default utf8 off-line, auto on-line\n"
           "  --utf8, --cp437    short for --charset utf8, --charset cp437\n"
           "  --esc-wait MS      how long a lone ESC waits for the rest of a key, in\n"
           "                     milliseconds (1-10000); default 60 off-line, 250 on-line\n"
           "  --printer CMD|DEV  where Print sends a home: a command run without a shell,\n"
           "                     reading the home on its standard input, or a device under\n"
           "                     /dev/; default lpr\n"
           "  --dir DIR          the directory of the databases, SITETEXT.TXT and\n"
           "                     SAVEHOME.TXT; default the current directory\n"
           "  --log FILE         append a line to FILE when a call starts and when it ends,\n"
           "                     and one for each problem a sysop must see; - is standard\n"
           "                     error; default no log\n"
           "  --idle-minutes N   end a call after N minutes without a key, with a notice\n"
           "                     one minute before (0-1440); default 0, no limit\n"
           "  --time-limit       end a call when the door file's minutes left run out,\n"
           "                     with a notice one minute before; default no limit\n"
           "  --call-minutes N   end a call after N minutes on the line (on-line), with a\n"
           "                     notice one minute before (0-1440); default 0, no limit\n"
           "  --address-level N  the security level from which street names are shown\n"
           "                     (on-line); default 30\n"
           "  --help, -h         show this text and end\n"
           "  --version          show the version and end\n"
           "\n"
           "The terminal must be at least 80 columns by 24 rows. The user's manual\n"
           "describes every screen and its keys: " KESTROVA_MANUAL "\n";
}

std::string VersionText() { return "Kestrova " KESTROVA_VERSION "\n"; }

}  // namespace frame
