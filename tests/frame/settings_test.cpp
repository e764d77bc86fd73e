// The command line: options, values, defaults and mistakes.
#include "frame/settings.h"

#include <gtest/gtest.h>

#include "support/problem_text.h"

namespace {

using frame::Charset;
using frame::ParseSettings;

// With no arguments nothing is reported and the settings keep their defaults. The character set is
// read through ChosenCharset rather than from a field, because its default follows the run mode,
// as the next test shows.
TEST(Settings, DefaultsAreOfflineDetectedDisplayUtf8AndLpr) {
    const auto parsed = ParseSettings({});
    EXPECT_FALSE(parsed.problem);
    EXPECT_EQ(parsed.settings.runMode, frame::RunMode::Offline);
    EXPECT_EQ(parsed.settings.display, frame::DisplayChoice::Detect);
    EXPECT_EQ(frame::ChosenCharset(parsed.settings), Charset::Utf8);
    EXPECT_EQ(parsed.settings.printer, "lpr");
}

// A character set that is not named is worked out by ChosenCharset from the run mode: no arguments
// give Utf8, --online or --telnet gives Auto. A named one outranks that default, so --online
// --cp437 gives Cp437. The short options and --charset set the same thing, which is why --utf8
// after --charset auto ends as Utf8.
TEST(Settings, CharsetDefaultsToUtf8OfflineAndAskingOnlineAndCanBeChosen) {
    const struct {
        std::vector<std::string> arguments;
        Charset charset;
    } cases[] = {
        {{}, Charset::Utf8},
        {{"--online"}, Charset::Auto},
        {{"--telnet"}, Charset::Auto},
        {{"--online", "--utf8"}, Charset::Utf8},
        {{"--online", "--cp437"}, Charset::Cp437},
        {{"--cp437"}, Charset::Cp437},
        {{"--charset", "auto"}, Charset::Auto},
        {{"--charset=cp437"}, Charset::Cp437},
        {{"--online", "--charset", "utf8"}, Charset::Utf8},
        {{"--utf8", "--charset", "cp437"}, Charset::Cp437},  // the last one given holds
        {{"--charset", "auto", "--utf8"}, Charset::Utf8},
    };
    for (const auto& c : cases) {
        const auto parsed = ParseSettings(c.arguments);
        EXPECT_FALSE(parsed.problem);
        // The argument list is printed when the comparison fails and tells which case it was,
        // since the cases share this line.
        EXPECT_EQ(frame::ChosenCharset(parsed.settings), c.charset)
            << ::testing::PrintToString(c.arguments);
    }
}

// EscapeWait gives 60 offline and 250 on-line unless --esc-wait names a figure, which then holds
// in either mode: 400 offline, 90 with --online. The cases 1 and 10000 are the two ends of the
// accepted range; the next test refuses 0 and 10001.
TEST(Settings, EscapeWaitDefaultsTo60OfflineAnd250OnlineAndCanBeSet) {
    const struct {
        std::vector<std::string> arguments;
        int milliseconds;
    } cases[] = {
        {{}, 60},
        {{"--online"}, 250},
        {{"--telnet"}, 250},
        {{"--esc-wait", "400"}, 400},
        {{"--online", "--esc-wait=90"}, 90},
        {{"--esc-wait", "1"}, 1},
        {{"--esc-wait", "10000"}, 10000},
    };
    for (const auto& c : cases) {
        const auto parsed = ParseSettings(c.arguments);
        EXPECT_FALSE(parsed.problem);
        EXPECT_EQ(frame::EscapeWait(parsed.settings), c.milliseconds)
            << ::testing::PrintToString(c.arguments);
    }
}

// Character set names are matched with their case, so UTF8 is refused. An empty value is not a
// missing one: --charset= quotes the empty text, a bare --charset needs a value. A number must
// fill its whole value, so neither 25x nor a 25 with a blank before it is read as 25, and
// 99999999999, too large for a 32-bit int, has to be reported and not wrapped into the range.
TEST(Settings, BadCharsetsAndEscapeWaitsAreReported) {
    const struct {
        std::vector<std::string> arguments;
        std::string error;
    } cases[] = {
        {{"--charset", "latin1"}, "--charset must be auto, cp437 or utf8, not \"latin1\""},
        {{"--charset="}, "--charset must be auto, cp437 or utf8, not \"\""},
        {{"--charset", "UTF8"}, "--charset must be auto, cp437 or utf8, not \"UTF8\""},
        {{"--charset"}, "--charset needs a value"},
        {{"--esc-wait", "0"}, "--esc-wait needs a whole number of milliseconds from 1 to 10000"},
        {{"--esc-wait", "10001"},
         "--esc-wait needs a whole number of milliseconds from 1 to 10000"},
        {{"--esc-wait", "-5"}, "--esc-wait needs a whole number of milliseconds from 1 to 10000"},
        {{"--esc-wait", "25x"}, "--esc-wait needs a whole number of milliseconds from 1 to 10000"},
        {{"--esc-wait", " 25"}, "--esc-wait needs a whole number of milliseconds from 1 to 10000"},
        {{"--esc-wait", "99999999999"},
         "--esc-wait needs a whole number of milliseconds from 1 to 10000"},
        {{"--esc-wait="}, "--esc-wait needs a whole number of milliseconds from 1 to 10000"},
    };
    for (const auto& c : cases) {
        const auto parsed = ParseSettings(c.arguments);
        EXPECT_EQ(testsupport::ProblemText(parsed.problem), c.error)
            << ::testing::PrintToString(c.arguments);
        // ASSERT leaves the test when there is no problem, because the next line dereferences it;
        // an EXPECT would carry on.
        ASSERT_TRUE(parsed.problem);
        EXPECT_EQ(parsed.problem->kind, platform::ProblemKind::BadData);
    }
}

TEST(Settings, ValuesTakeTheNextArgumentOrFollowAnEqualsSign) {
    // Both spellings in one call: once --door-file has taken the next argument as its value,
    // parsing must go on at --printer= and then at --mono, which takes no value.
    const auto parsed =
        ParseSettings({"--door-file", "/bbs/DORINFO1.DEF", "--printer=/dev/lp0", "--mono"});
    EXPECT_FALSE(parsed.problem);
    EXPECT_EQ(parsed.settings.doorFile, "/bbs/DORINFO1.DEF");
    EXPECT_EQ(parsed.settings.printer, "/dev/lp0");
    EXPECT_EQ(parsed.settings.display, frame::DisplayChoice::Mono);
}

// Each call holds one mistake. A good option in front does not hide it: --printer=x is taken and
// the bare word after it is still reported.
TEST(Settings, MistakesAreReported) {
    EXPECT_EQ(testsupport::ProblemText(ParseSettings({"--bogus"}).problem),
              "unknown option: --bogus");
    EXPECT_EQ(testsupport::ProblemText(ParseSettings({"--printer"}).problem),
              "--printer needs a value");
    EXPECT_EQ(testsupport::ProblemText(ParseSettings({"--printer=x", "stray"}).problem),
              "unexpected argument: stray");
    EXPECT_EQ(testsupport::ProblemText(ParseSettings({"-z"}).problem), "unknown option: -z");
}

TEST(Settings, ShortHelpAbbreviationsAndTheEndOfOptions) {
    EXPECT_TRUE(ParseSettings({"-h"}).settings.showHelp);
    // A long option may be cut short, so another option beginning with --onl would put this
    // spelling in doubt.
    EXPECT_EQ(ParseSettings({"--onl"}).settings.runMode, frame::RunMode::Online);
    // After -- nothing is an option any more, so --online counts as a bare argument, and those are
    // refused.
    EXPECT_EQ(testsupport::ProblemText(ParseSettings({"--", "--online"}).problem),
              "unexpected argument: --online");
    // An option that needs a value takes the next argument even if it looks like an option. Here
    // --mono becomes the printer's name, and the display stays at Detect because --mono was not
    // acted on.
    const auto parsed = ParseSettings({"--printer", "--mono"});
    EXPECT_EQ(parsed.settings.printer, "--mono");
    EXPECT_EQ(parsed.settings.display, frame::DisplayChoice::Detect);
}

}  // namespace

namespace {

// Both settings are empty when not given, so an empty value could not be told from an option left
// out. It is refused instead, whether it follows an equals sign or stands as an argument of its
// own.
TEST(Settings, DataDirectoryAndLog) {
    const auto parsed = ParseSettings({"--dir", "/srv/homes", "--log=/var/log/kestrova.log"});
    EXPECT_FALSE(parsed.problem);
    EXPECT_EQ(parsed.settings.dataDirectory, "/srv/homes");
    EXPECT_EQ(parsed.settings.logFile, "/var/log/kestrova.log");
    // A lone dash is accepted as the value and kept as it is; the message checked below calls it
    // standard error.
    EXPECT_EQ(ParseSettings({"--log", "-"}).settings.logFile, "-");
    const auto defaults = ParseSettings({});
    EXPECT_EQ(defaults.settings.dataDirectory, "");
    EXPECT_EQ(defaults.settings.logFile, "");
    EXPECT_EQ(testsupport::ProblemText(ParseSettings({"--dir="}).problem),
              "--dir needs a directory, not an empty value");
    EXPECT_EQ(testsupport::ProblemText(ParseSettings({"--log", ""}).problem),
              "--log needs a file (or - for standard error), not an empty value");
}

}  // namespace

namespace {

TEST(Settings, NodeSocketLimitsAndAddressLevel) {
    // --time-limit takes no value, so the --address-level right after it must still be read as an
    // option, with 50 as its value.
    const auto parsed =
        ParseSettings({"--node", "3", "--socket=raw", "--idle-minutes", "10", "--time-limit",
                       "--address-level", "50", "--call-minutes", "119"});
    // The problem's text is streamed only when the assertion fails, which is when there is a
    // problem to read it from.
    ASSERT_FALSE(parsed.problem) << parsed.problem->text;
    EXPECT_EQ(parsed.settings.node, 3);
    EXPECT_EQ(parsed.settings.socketKind, frame::SocketKind::Raw);
    EXPECT_EQ(parsed.settings.idleMinutes, 10);
    EXPECT_TRUE(parsed.settings.timeLimit);
    EXPECT_EQ(parsed.settings.callMinutes, 119);
    EXPECT_EQ(parsed.settings.addressLevel, 50);
    EXPECT_EQ(ParseSettings({"--socket", "telnet"}).settings.socketKind, frame::SocketKind::Telnet);
    const auto defaults = ParseSettings({});
    // Node and socket kind can tell "not given" from every value: no number, and Unsaid beside
    // Telnet and Raw. The minutes cannot, as their default of 0 is also a value that may be
    // passed.
    EXPECT_EQ(defaults.settings.node, std::nullopt);
    EXPECT_EQ(defaults.settings.socketKind, frame::SocketKind::Unsaid);
    EXPECT_EQ(defaults.settings.idleMinutes, 0);
    EXPECT_FALSE(defaults.settings.timeLimit);
    EXPECT_EQ(defaults.settings.callMinutes, 0);
    EXPECT_EQ(defaults.settings.addressLevel, 30);
}

TEST(Settings, ValuesOutOfTheirRangeAreMistakes) {
    struct Case {
        std::vector<std::string> arguments;
        std::string error;
    };
    // The range in each message includes its ends, so --node refuses 0 and 10000 but allows 1 and
    // 9999. In the last case --time is a shortened option, and the message still gives the full
    // name, --time-limit.
    const std::vector<Case> cases{
        {{"--node", "0"}, "--node needs a whole number (the node) from 1 to 9999"},
        {{"--node", "x"}, "--node needs a whole number (the node) from 1 to 9999"},
        {{"--node", "10000"}, "--node needs a whole number (the node) from 1 to 9999"},
        {{"--idle-minutes", "-1"}, "--idle-minutes needs a whole number of minutes from 0 to 1440"},
        {{"--idle-minutes", "1.5"},
         "--idle-minutes needs a whole number of minutes from 0 to 1440"},
        {{"--call-minutes", "1441"},
         "--call-minutes needs a whole number of minutes from 0 to 1440"},
        {{"--address-level", "40000"},
         "--address-level needs a whole number (a security level) from -32768 to 32767"},
        {{"--socket", "ssh"}, "--socket must be telnet or raw, not \"ssh\""},
        {{"--socket", ""}, "--socket must be telnet or raw, not \"\""},
        {{"--time-limit=5"}, "--time-limit takes no value"},
        {{"--online", "--time=5"}, "--time-limit takes no value"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(testsupport::ProblemText(ParseSettings(c.arguments).problem), c.error) << c.error;
    // The lowest level and 0 minutes are allowed values, and -32768 is read as a number despite
    // its leading dash.
    EXPECT_EQ(ParseSettings({"--address-level", "-32768"}).settings.addressLevel, -32768);
    EXPECT_EQ(ParseSettings({"--idle-minutes", "0"}).settings.idleMinutes, 0);
}

// The board's port: on-line, on this machine unless --connect-remote says otherwise.
TEST(Settings, ConnectNamesTheBoardsPortOnThisMachine) {
    struct Case {
        std::vector<std::string> arguments;
        std::string error;  // empty: taken, and the address as it is written back
        std::string address;
    };
    // The front part shared by the messages for a malformed address; each case adds the value as
    // it was typed, in quotes.
    const std::string form =
        "--connect needs HOST:PORT, the host a numeric address (127.0.0.1, [::1]) or localhost "
        "and the port 1-65535, not ";
    // An accepted address is written back from its parsed form, so the text can change: localhost
    // comes back as a number and an IPv4-mapped host as plain IPv4. The whole 127 network is
    // loopback, but IPv6 has a single loopback address, so [::2] needs --connect-remote. That
    // option counts before or after --connect.
    const std::vector<Case> cases{
        {{"--connect", "127.0.0.1:2000"}, "", "127.0.0.1:2000"},
        {{"--connect=127.8.9.10:65535"}, "", "127.8.9.10:65535"},
        {{"--connect", "localhost:7"}, "", "127.0.0.1:7"},
        {{"--connect", "[::1]:2000"}, "", "[::1]:2000"},
        {{"--connect", "[::ffff:127.0.0.1]:2000"}, "", "127.0.0.1:2000"},
        {{"--connect", "192.0.2.7:2000", "--connect-remote"}, "", "192.0.2.7:2000"},
        {{"--connect-remote", "--connect", "[2001:db8::1]:23"}, "", "[2001:db8::1]:23"},
        {{"--connect", "192.0.2.7:2000"},
         "--connect 192.0.2.7:2000 is not on this machine's loopback (127.0.0.1, [::1]); add "
         "--connect-remote to reach a board elsewhere",
         ""},
        {{"--connect", "[::2]:2000"},
         "--connect [::2]:2000 is not on this machine's loopback (127.0.0.1, [::1]); add "
         "--connect-remote to reach a board elsewhere",
         ""},
        {{"--connect", "127.0.0.1:2000", "--telnet"},
         "--connect and --telnet cannot be used together",
         ""},
        {{"--connect", "2000"}, form + "\"2000\"", ""},
        {{"--connect", "127.0.0.1"}, form + "\"127.0.0.1\"", ""},
        {{"--connect", "127.0.0.1:0"}, form + "\"127.0.0.1:0\"", ""},
        {{"--connect", "127.0.0.1:65536"}, form + "\"127.0.0.1:65536\"", ""},
        {{"--connect", "127.0.0.1:-1"}, form + "\"127.0.0.1:-1\"", ""},
        {{"--connect", "127.0.0.1:20x"}, form + "\"127.0.0.1:20x\"", ""},
        {{"--connect", "::1:2000"}, form + "\"::1:2000\"", ""},
        {{"--connect", "bbs.example.org:2000"}, form + "\"bbs.example.org:2000\"", ""},
        {{"--connect", ":2000"}, form + "\":2000\"", ""},
        {{"--connect", ""}, form + "\"\"", ""},
    };
    for (const Case& c : cases) {
        const auto parsed = ParseSettings(c.arguments);
        // ProblemText is empty when there is no problem, so this one comparison serves accepted
        // and refused cases alike.
        EXPECT_EQ(testsupport::ProblemText(parsed.problem), c.error) << c.arguments[1];
        // A refused case has no address to compare, and the checks below need connectTo to hold
        // one.
        if (!c.error.empty()) continue;
        ASSERT_TRUE(parsed.settings.connectTo) << c.arguments[1];
        EXPECT_EQ(platform::board_connection::BoardAddressText(*parsed.settings.connectTo),
                  c.address);
        // None of the cases passes --online: --connect is enough to put the run on-line.
        EXPECT_EQ(parsed.settings.runMode, frame::RunMode::Online) << c.arguments[1];
    }
    const auto defaults = ParseSettings({});
    EXPECT_FALSE(defaults.settings.connectTo);
    EXPECT_FALSE(defaults.settings.connectRemote);
    // --connect-remote only lifts the loopback rule; by itself it names no board, and the run
    // stays offline.
    EXPECT_EQ(ParseSettings({"--connect-remote"}).settings.runMode, frame::RunMode::Offline);
}

// With neither option the path is empty, and --node 3 alone gives a built-in path with 3 in the
// name. In a given path {node} is replaced wherever it stands, by 1 when there is no --node. A
// path without that mark is kept whatever the node, and near misses such as {nodes} or an unclosed
// {node stay as typed.
TEST(Settings, TheDoorFileOfANode) {
    struct Case {
        std::vector<std::string> arguments;
        std::string doorFile;
    };
    const std::vector<Case> cases{
        {{}, ""},
        {{"--node", "3"}, "/rbbs/DORINFO3.DEF"},
        {{"--node", "12", "--door-file", "/bbs/node{node}/DOOR32.SYS"}, "/bbs/node12/DOOR32.SYS"},
        {{"--door-file", "/bbs/node{node}/DORINFO{node}.DEF"}, "/bbs/node1/DORINFO1.DEF"},
        {{"--node", "2", "--door-file", "/bbs/DOOR.SYS"}, "/bbs/DOOR.SYS"},
        {{"--node", "2", "--door-file", "/bbs/{nodes}/{node"}, "/bbs/{nodes}/{node"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(frame::DoorFileSetting(ParseSettings(c.arguments).settings), c.doorFile)
            << c.doorFile;
    }
}

}  // namespace
