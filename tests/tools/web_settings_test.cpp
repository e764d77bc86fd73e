// kestrova-web without the network: its options and their mistakes, the listen address, the
// WebSocket origin check, the door file and command line of a call, and the log's lines.
#include "web_settings.h"

#include <gtest/gtest.h>

#include "web_call.h"

namespace web {
namespace {

// Checks how command lines become settings, and how settings become the origin decision, door
// file, door arguments and log lines of a call. Parse supplies fixed program and page paths, so a
// case lists only its options, and those two paths come back as door and pageDir unless options
// replace them. The WebCallTest cases skip parsing and fill a WebSettings directly, or pass plain
// values.
ParsedWebSettings Parse(std::vector<std::string> arguments) {
    return ParseWebSettings(arguments, "/usr/bin/kestrova", "/usr/share/kestrova-web");
}

TEST(WebSettingsTest, DefaultsAreSafe) {
    const ParsedWebSettings parsed = Parse({});
    // Stops the test on a parse error, so that it shows up once and not as a string of wrong
    // values below.
    ASSERT_EQ(parsed.error, "");
    const WebSettings& s = parsed.settings;
    EXPECT_EQ(s.listen.host, "127.0.0.1");
    EXPECT_EQ(s.listen.port, 8080);
    // An empty list does not shut everyone out: the origin test below shows that the server's own
    // host is then accepted.
    EXPECT_TRUE(s.allowedOrigins.empty());
    EXPECT_EQ(s.door, "/usr/bin/kestrova");
    EXPECT_EQ(s.pageDir, "/usr/share/kestrova-web");
    EXPECT_EQ(s.callerName, "Web Caller");
    EXPECT_EQ(s.webLevel, 0);
    EXPECT_EQ(s.minutesLeft, 60);
    EXPECT_EQ(s.maxCallers, 100);
    EXPECT_EQ(s.maxPerAddress, 4);
    // The two log defaults differ in meaning: "-" stands for standard error, while an empty
    // doorLog leaves --log out of the door's command line altogether.
    EXPECT_EQ(s.log, "-");
    EXPECT_EQ(s.doorLog, "");
}

TEST(WebSettingsTest, EveryOptionSetsItsValue) {
    // The arguments mix the "--name value" and "--name=value" forms. --allowed-origin is given
    // twice because repeats must add to the list, in the order given, and not replace the earlier
    // value.
    const ParsedWebSettings parsed = Parse({"--listen",
                                            "[::1]:9000",
                                            "--allowed-origin",
                                            "https://bbs.example.org",
                                            "--allowed-origin=http://127.0.0.1:9000",
                                            "--kestrova",
                                            "/opt/k/kestrova",
                                            "--dir",
                                            "/srv/homes",
                                            "--page-dir",
                                            "/opt/k/page",
                                            "--caller-name",
                                            "Ann Buyer",
                                            "--web-level",
                                            "30",
                                            "--minutes",
                                            "45",
                                            "--max-callers",
                                            "20",
                                            "--max-per-address",
                                            "2",
                                            "--log",
                                            "/var/log/kw.log",
                                            "--door-log",
                                            "-"});
    ASSERT_EQ(parsed.error, "");
    const WebSettings& s = parsed.settings;
    // The brackets belong to the option's syntax only: "[::1]:9000" splits into host "::1" and
    // port 9000.
    EXPECT_EQ(s.listen.host, "::1");
    EXPECT_EQ(s.listen.port, 9000);
    EXPECT_EQ(s.allowedOrigins,
              (std::vector<std::string>{"https://bbs.example.org", "http://127.0.0.1:9000"}));
    EXPECT_EQ(s.door, "/opt/k/kestrova");
    EXPECT_EQ(s.databaseDir, "/srv/homes");
    EXPECT_EQ(s.pageDir, "/opt/k/page");
    EXPECT_EQ(s.callerName, "Ann Buyer");
    EXPECT_EQ(s.webLevel, 30);
    EXPECT_EQ(s.minutesLeft, 45);
    EXPECT_EQ(s.maxCallers, 20);
    EXPECT_EQ(s.maxPerAddress, 2);
    EXPECT_EQ(s.log, "/var/log/kw.log");
    EXPECT_EQ(s.doorLog, "-");
    EXPECT_TRUE(Parse({"-h"}).settings.showHelp);
    EXPECT_TRUE(Parse({"--version"}).settings.showVersion);
}

TEST(WebSettingsTest, MistakesAreRefusedWithTheirReason) {
    struct Case {
        std::vector<std::string> arguments;
        const char* error;
    };
    // Numbers sit just outside their limits: port 65536, level 32768 and a name of 36 letters are
    // each one too many. "::1:8080" is refused because an IPv6 address needs brackets to set its
    // port apart. A name of three spaces gets the length message and not the character one, so
    // blanks alone count as no name.
    const Case cases[] = {
        {{"--listen", "localhost:8080"},
         "--listen needs ADDR:PORT with a numeric address, for example 127.0.0.1:8080"},
        {{"--listen", "127.0.0.1"},
         "--listen needs ADDR:PORT with a numeric address, for example 127.0.0.1:8080"},
        {{"--listen", "127.0.0.1:65536"},
         "--listen needs ADDR:PORT with a numeric address, for example 127.0.0.1:8080"},
        {{"--listen", "::1:8080"},
         "--listen needs ADDR:PORT with a numeric address, for example 127.0.0.1:8080"},
        {{"--allowed-origin", "bbs.example.org"},
         "--allowed-origin needs scheme://host[:port], for example https://bbs.example.org"},
        {{"--allowed-origin", "https://bbs.example.org/page"},
         "--allowed-origin needs scheme://host[:port], for example https://bbs.example.org"},
        {{"--kestrova", "kestrova"}, "--kestrova needs the program's absolute path"},
        {{"--caller-name", "Ann\nBuyer"}, "--caller-name takes printable ASCII characters only"},
        {{"--caller-name", "Ren\xC3\xA9"}, "--caller-name takes printable ASCII characters only"},
        {{"--caller-name", "   "}, "--caller-name takes 1 to 35 characters"},
        {{"--caller-name", std::string(36, 'a')}, "--caller-name takes 1 to 35 characters"},
        {{"--web-level", "-1"}, "--web-level needs a whole number from 0 to 32767"},
        {{"--web-level", "32768"}, "--web-level needs a whole number from 0 to 32767"},
        {{"--minutes", "0"}, "--minutes needs a whole number from 1 to 32767"},
        {{"--max-callers", "0"}, "--max-callers needs a whole number from 1 to 10000"},
        {{"--max-per-address", "x"}, "--max-per-address needs a whole number from 1 to 10000"},
        {{"--log", ""}, "--log needs a file, or - for standard error"},
        {{"--bogus"}, "unknown option: --bogus"},
        {{"--dir"}, "--dir needs a value"},
        {{"extra"}, "unexpected argument: extra"},
    };
    // The first argument labels a failure, so each row must have at least one argument.
    for (const Case& c : cases) EXPECT_EQ(Parse(c.arguments).error, c.error) << c.arguments[0];
}

TEST(WebCallTest, TheOriginMustBeTheServersOwnUnlessOthersAreNamed) {
    struct Case {
        const char* origin;
        const char* host;
        // Leaving this empty selects the rule that the origin must match the host; naming any
        // origin replaces that rule.
        std::vector<std::string> allowed;
        bool expected;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8080", "127.0.0.1:8080", {}, true},
        {"https://bbs.example.org", "bbs.example.org", {}, true},  // behind a TLS proxy
        {"HTTP://BBS.example.org", "bbs.example.org", {}, true},
        {"https://bbs.example.org", "bbs.example.org:443", {}, true},
        {"http://bbs.example.org", "bbs.example.org:80", {}, true},
        {"http://evil.example", "127.0.0.1:8080", {}, false},
        {"http://127.0.0.1:8081", "127.0.0.1:8080", {}, false},
        {"http://127.0.0.1:8080.evil.example", "127.0.0.1:8080", {}, false},
        {"ftp://127.0.0.1:8080", "127.0.0.1:8080", {}, false},
        {"null", "127.0.0.1:8080", {}, false},
        {"", "127.0.0.1:8080", {}, false},
        {"http://127.0.0.1:8080", "", {}, false},
        {"https://bbs.example.org", "127.0.0.1:8080", {"https://bbs.example.org"}, true},
        {"http://127.0.0.1:8080", "127.0.0.1:8080", {"https://bbs.example.org"}, false},
        {"", "127.0.0.1:8080", {"https://bbs.example.org"}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OriginAllowed(c.origin, c.host, c.allowed), c.expected)
            << c.origin << " " << c.host;
}

TEST(WebCallTest, TheDoorFileNamesTheWebCallerOnALocalLine) {
    WebSettings settings;
    // Eleven lines, each ended by CR LF, in an order that readers of the file depend on. A default
    // WebSettings already carries the caller's name, level 0 and 60 minutes.
    EXPECT_EQ(
        DoorFileText(settings),
        "0\r\n0\r\n0\r\nkestrova-web\r\n1\r\nWeb Caller\r\nWeb Caller\r\n0\r\n60\r\n1\r\n1\r\n");
    // The name fills both the sixth and seventh lines, the level the eighth and the minutes the
    // ninth; the other lines must stay as they were.
    settings.callerName = "Ann Buyer";
    settings.webLevel = 30;
    settings.minutesLeft = 5;
    EXPECT_EQ(
        DoorFileText(settings),
        "0\r\n0\r\n0\r\nkestrova-web\r\n1\r\nAnn Buyer\r\nAnn Buyer\r\n30\r\n5\r\n1\r\n1\r\n");
}

TEST(WebCallTest, TheDoorsCommandLine) {
    WebSettings settings;
    settings.door = "/usr/bin/kestrova";
    settings.databaseDir = "/var/lib/kestrova";
    // The program's own path comes first, as argv[0] does. doorLog is still empty here, so no
    // --log pair may appear.
    EXPECT_EQ(DoorArguments(settings, "/tmp/kestrova-web.abc123/DOOR32.SYS"),
              (std::vector<std::string>{"/usr/bin/kestrova", "--online", "--charset", "utf8",
                                        "--dir", "/var/lib/kestrova", "--door-file",
                                        "/tmp/kestrova-web.abc123/DOOR32.SYS"}));
    // Setting the log adds its pair at the end and leaves the earlier arguments in place.
    settings.doorLog = "/var/log/kestrova/calls.log";
    EXPECT_EQ(
        DoorArguments(settings, "/tmp/d/DOOR32.SYS"),
        (std::vector<std::string>{"/usr/bin/kestrova", "--online", "--charset", "utf8", "--dir",
                                  "/var/lib/kestrova", "--door-file", "/tmp/d/DOOR32.SYS", "--log",
                                  "/var/log/kestrova/calls.log"}));
}

TEST(WebCallTest, LogLinesStartWithTheTimeInUtcAndTheAddress) {
    EXPECT_EQ(LogLine(0, "127.0.0.1", "call 1 started (door 42)"),
              "1970-01-01 00:00:00 UTC 127.0.0.1 call 1 started (door 42)\n");
    // This time is 20808 whole days plus 11045 seconds, and 11045 seconds are 3 h 4 min 5 s, so
    // hour, minute and second all need their leading zero. The "::1" address is written without
    // brackets, and the newline is part of the returned text.
    EXPECT_EQ(
        LogLine(1797822245, "::1", "call 7 ended: caller hung up, door exit status 0, after 12 s"),
        "2026-12-21 03:04:05 UTC ::1 call 7 ended: caller hung up, door exit status 0, after 12 "
        "s\n");
}

}  // namespace
}  // namespace web
