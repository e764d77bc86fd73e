// kestrova-web without the network: its options and their mistakes, the listen address, the
// origins and host names it answers for, the door file and command line of a call, the limits
// it warns of, and the log's lines.
#include "web/web_settings.h"

#include <gtest/gtest.h>

#include "web/web_call.h"
#include "web/web_origin.h"

namespace web {
namespace {

// The two fixed paths are the defaults for the door program and the page directory, which the
// tests below expect when no option sets them. The list holds arguments alone, without a program
// name in front: a first element of "extra" is reported as an unexpected argument.
ParsedWebSettings Parse(std::vector<std::string> arguments) {
    return ParseWebSettings(arguments, "/usr/bin/kestrova", "/usr/share/kestrova-web");
}

// A server started without options listens on loopback, trusts no proxy and gives callers level 0.
// These values are a promise to whoever runs it so, and changing one changes what a bare start
// opens up.
TEST(WebSettingsTest, DefaultsAreSafe) {
    const ParsedWebSettings parsed = Parse({});
    // The text after << is evaluated when the assertion fails, which is just when there is a
    // problem to read.
    ASSERT_FALSE(parsed.problem) << parsed.problem->text;
    const WebSettings& s = parsed.settings;
    EXPECT_EQ(s.listen.host, "127.0.0.1");
    EXPECT_EQ(s.listen.port, 8080);
    // Parsing leaves the list empty instead of filling in defaults. The origins that belong to the
    // listen address are built by OwnOrigins, tested below.
    EXPECT_TRUE(s.allowedOrigins.empty());
    EXPECT_EQ(s.door, "/usr/bin/kestrova");
    EXPECT_EQ(s.pageDir, "/usr/share/kestrova-web");
    EXPECT_EQ(s.callerName, "Web Caller");
    EXPECT_EQ(s.webLevel, 0);
    EXPECT_EQ(s.minutesLeft, 60);
    EXPECT_EQ(s.idleMinutes, 10);
    EXPECT_EQ(s.maxCallers, 100);
    EXPECT_EQ(s.maxPerAddress, 4);
    EXPECT_EQ(s.resumeMinutes, 2);
    EXPECT_TRUE(s.trustedProxies.empty());
    EXPECT_EQ(s.log, "-");
    // Empty means that the door is given no log option, as the command line test shows. That
    // differs from "-", which is a value of its own.
    EXPECT_EQ(s.doorLog, "");
}

// Options take their value as the next argument or after "=", and both forms are used here.
// Allowed origins and trusted proxies may be repeated and are kept in the order given. The values
// differ from the defaults checked above, so an option that was parsed but not stored would show.
// The two zeros are the lowest values that idle and resume minutes accept.
TEST(WebSettingsTest, EveryOptionSetsItsValue) {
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
                                            "--idle-minutes",
                                            "0",
                                            "--max-callers",
                                            "20",
                                            "--max-per-address",
                                            "2",
                                            "--resume-minutes",
                                            "0",
                                            "--trust-proxy",
                                            "127.0.0.1",
                                            "--trust-proxy=2001:db8::5",
                                            "--log",
                                            "/var/log/kw.log",
                                            "--door-log",
                                            "-"});
    ASSERT_FALSE(parsed.problem) << parsed.problem->text;
    const WebSettings& s = parsed.settings;
    // The brackets that part an IPv6 address from its port are not kept in the host. An Origin
    // does keep them, as the origin tests show.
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
    EXPECT_EQ(s.idleMinutes, 0);
    EXPECT_EQ(s.maxCallers, 20);
    EXPECT_EQ(s.maxPerAddress, 2);
    EXPECT_EQ(s.resumeMinutes, 0);
    // Addresses are 16 bytes whatever their family. IPv4 is held in its IPv6-mapped form: ten zero
    // bytes, two of 0xff, then the four of 127.0.0.1.
    EXPECT_EQ(s.trustedProxies, (std::vector<IpAddress>{
                                    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 127, 0, 0, 1},
                                    {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5},
                                }));
    EXPECT_EQ(s.log, "/var/log/kw.log");
    EXPECT_EQ(s.doorLog, "-");
    EXPECT_TRUE(Parse({"-h"}).settings.showHelp);
    EXPECT_TRUE(Parse({"--version"}).settings.showVersion);
}

// The whole message is compared, so a change of wording or of a range in the parser has to be made
// here as well. Each mistake is reported as BadData, whether it lies in a value, an option's name
// or a stray argument.
TEST(WebSettingsTest, MistakesAreRefusedWithTheirReason) {
    struct Case {
        std::vector<std::string> arguments;
        const char* error;
    };
    // Numbers stand just outside their range: 65536 for a port, 32768 for a level, 1441 for idle
    // minutes, 36 characters for a name. "::1:8080" is refused because without brackets the port
    // cannot be told from the address, and "localhost" because names are not looked up. A name of
    // blanks gets the message about length, so blanks alone do not count as a name. A newline in a
    // name would add a line to the door file, where the name fills lines of its own.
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
        {{"--allowed-origin", "https://user@bbs.example.org"},
         "--allowed-origin needs scheme://host[:port], for example https://bbs.example.org"},
        {{"--allowed-origin", "http://127.0.0.1:0"},
         "--allowed-origin needs scheme://host[:port], for example https://bbs.example.org"},
        {{"--kestrova", ""}, "--kestrova needs the door program"},
        {{"--caller-name", "Ann\nBuyer"}, "--caller-name takes printable ASCII characters only"},
        {{"--caller-name", "Ren\xC3\xA9"}, "--caller-name takes printable ASCII characters only"},
        {{"--caller-name", "   "}, "--caller-name takes 1 to 35 characters"},
        {{"--caller-name", std::string(36, 'a')}, "--caller-name takes 1 to 35 characters"},
        {{"--web-level", "-1"}, "--web-level needs a whole number from 0 to 32767"},
        {{"--web-level", "32768"}, "--web-level needs a whole number from 0 to 32767"},
        {{"--minutes", "0"}, "--minutes needs a whole number from 1 to 32767"},
        {{"--idle-minutes", "1441"}, "--idle-minutes needs a whole number from 0 to 1440"},
        {{"--max-callers", "0"}, "--max-callers needs a whole number from 1 to 10000"},
        {{"--max-per-address", "x"}, "--max-per-address needs a whole number from 1 to 10000"},
        {{"--resume-minutes", "61"}, "--resume-minutes needs a whole number from 0 to 60"},
        {{"--trust-proxy", "localhost"},
         "--trust-proxy needs a numeric IPv4 or IPv6 address, for example 127.0.0.1"},
        {{"--trust-proxy", "127.0.0.0/8"},
         "--trust-proxy needs a numeric IPv4 or IPv6 address, for example 127.0.0.1"},
        {{"--trust-proxy", "127.0.0.1:8080"},
         "--trust-proxy needs a numeric IPv4 or IPv6 address, for example 127.0.0.1"},
        {{"--log", ""}, "--log needs a file, or - for standard error"},
        {{"--bogus"}, "unknown option: --bogus"},
        {{"--dir"}, "--dir needs a value"},
        {{"extra"}, "unexpected argument: extra"},
    };
    for (const Case& c : cases) {
        const ParsedWebSettings parsed = Parse(c.arguments);
        // An ASSERT, because the next lines read through the problem. It ends the whole test, so
        // the cases after a failing one are not run.
        ASSERT_TRUE(parsed.problem) << c.arguments[0];
        EXPECT_EQ(parsed.problem->text, c.error) << c.arguments[0];
        EXPECT_EQ(parsed.problem->kind, platform::ProblemKind::BadData) << c.arguments[0];
    }
}

// Paths are joined to the given directory and then tidied: "." becomes /srv/board with nothing
// after it, and "../page" becomes /srv/page, not /srv/board/../page.
TEST(WebSettingsTest, RelativePathsAreTakenFromTheWorkingDirectoryAtStart) {
    WebSettings settings = Parse({"--kestrova", "bin/kestrova", "--dir", ".", "--page-dir",
                                  "../page", "--log", "logs/web.log", "--door-log", "calls.log"})
                               .settings;
    ResolveRelativePaths(settings, "/srv/board");
    EXPECT_EQ(settings.door, "/srv/board/bin/kestrova");
    EXPECT_EQ(settings.databaseDir, "/srv/board");
    EXPECT_EQ(settings.pageDir, "/srv/page");
    EXPECT_EQ(settings.log, "/srv/board/logs/web.log");
    EXPECT_EQ(settings.doorLog, "/srv/board/calls.log");

    // Absolute paths stay as they are, the default door among them. "-" stands for a stream and
    // not for a file, so it must not turn into /srv/board/-.
    WebSettings kept =
        Parse({"--dir", "/var/lib/kestrova", "--log", "-", "--door-log", "-"}).settings;
    ResolveRelativePaths(kept, "/srv/board");
    EXPECT_EQ(kept.door, "/usr/bin/kestrova");
    EXPECT_EQ(kept.databaseDir, "/var/lib/kestrova");
    EXPECT_EQ(kept.log, "-");
    EXPECT_EQ(kept.doorLog, "-");
}

// Scheme and host are put in lower case and a missing port is filled in from the scheme, 443 for
// https and 80 for http. Two spellings of one origin thus become equal values, and later checks
// can compare them plainly. Anything beyond scheme, host and port makes the text unreadable: a
// path, even a lone slash, a user, a line end, or a colon with no port after it.
TEST(WebOriginTest, OriginsAreReadIntoOneForm) {
    struct Case {
        const char* text;
        std::optional<Origin> read;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8080", Origin{"http", "127.0.0.1", 8080}},
        {"HTTPS://BBS.Example.ORG", Origin{"https", "bbs.example.org", 443}},
        {"https://bbs.example.org:443", Origin{"https", "bbs.example.org", 443}},
        {"http://bbs.example.org:8443", Origin{"http", "bbs.example.org", 8443}},
        {"http://[::1]:8080", Origin{"http", "[::1]", 8080}},
        {"http://[::1]", Origin{"http", "[::1]", 80}},
        {"null", std::nullopt},
        {"", std::nullopt},
        {"ftp://127.0.0.1:8080", std::nullopt},
        {"http://", std::nullopt},
        {"http://bbs.example.org/", std::nullopt},
        {"http://bbs.example.org:", std::nullopt},
        {"http://bbs.example.org:65536", std::nullopt},
        {"http://x@bbs.example.org", std::nullopt},
        {"http://bbs.example.org\r\n", std::nullopt},
        {"http://[::1", std::nullopt},
    };
    // Comparing optionals also covers the refusals: nullopt equals nothing but an empty result.
    for (const Case& c : cases) EXPECT_EQ(ReadOrigin(c.text), c.read) << c.text;
}

// The three loopback spellings come first, in a fixed order, since a browser on the same machine
// may use any of them. A loopback or wildcard listen address adds no entry; a particular address
// is added after them.
TEST(WebOriginTest, ByDefaultOnlyTheListenAddresssOwnOrigins) {
    const std::vector<std::string> loopback{"http://127.0.0.1:8080", "http://localhost:8080",
                                            "http://[::1]:8080"};
    EXPECT_EQ(OwnOrigins("127.0.0.1", 8080), loopback);
    EXPECT_EQ(OwnOrigins("::1", 8080), loopback);
    EXPECT_EQ(OwnOrigins("0.0.0.0", 8080), loopback);
    EXPECT_EQ(OwnOrigins("::", 8080), loopback);
    // The port is written out even when it is the default for http. ReadOrigin gives 80 with or
    // without it, so a browser that leaves it off still matches.
    EXPECT_EQ(OwnOrigins("192.0.2.7", 80),
              (std::vector<std::string>{"http://127.0.0.1:80", "http://localhost:80",
                                        "http://[::1]:80", "http://192.0.2.7:80"}));
    // The listen address is looked for at the end of the list, so this depends on the order above.
    // The brackets are added here, because the host is passed without them.
    EXPECT_EQ(OwnOrigins("2001:db8::7", 8080).back(), "http://[2001:db8::7]:8080");
}

// Throws on a text that ReadOrigin refuses, so a misspelt entry in a test's table fails the test
// instead of quietly shortening the allowed list.
std::vector<Origin> Origins(const std::vector<std::string>& texts) {
    std::vector<Origin> origins;
    for (const std::string& text : texts) origins.push_back(ReadOrigin(text).value());
    return origins;
}

TEST(WebOriginTest, HostsAndOriginsAgainstTheAllowedOnes) {
    struct Case {
        const char* host;
        const char* origin;
        std::vector<std::string> allowed;
        bool hostAllowed;
        bool originAllowed;
    };
    const std::vector<std::string> own{"http://127.0.0.1:8080", "http://localhost:8080",
                                       "http://[::1]:8080"};
    const std::vector<std::string> proxy{"https://bbs.example.org"};
    const Case cases[] = {
        {"127.0.0.1:8080", "http://127.0.0.1:8080", own, true, true},
        {"LOCALHOST:8080", "http://LocalHost:8080", own, true, true},
        {"[::1]:8080", "http://[::1]:8080", own, true, true},
        // DNS rebinding: another site's name resolving to 127.0.0.1.
        {"evil.example:8080", "http://evil.example:8080", own, false, false},
        {"127.0.0.1:8080", "https://127.0.0.1:8080", own, true, false},
        {"127.0.0.1:8081", "http://127.0.0.1:8081", own, false, false},
        {"127.0.0.1", "http://127.0.0.1", own, false, false},
        {"127.0.0.1:8080", "http://127.0.0.1:8080.evil.example", own, true, false},
        {"127.0.0.1:8080", "null", own, true, false},
        {"127.0.0.1:8080", "", own, true, false},
        {"", "http://127.0.0.1:8080", own, false, true},
        {"127.0.0.1:8080 ", "http://127.0.0.1:8080", own, false, true},
        {"127.0.0.1:8080@evil.example", "http://127.0.0.1:8080", own, false, true},
        // Behind a TLS proxy on the default port, which passes the caller's Host on.
        {"bbs.example.org", "https://bbs.example.org", proxy, true, true},
        {"bbs.example.org:443", "https://bbs.example.org:443", proxy, true, true},
        {"BBS.example.org", "HTTPS://bbs.EXAMPLE.org", proxy, true, true},
        {"bbs.example.org:80", "http://bbs.example.org", proxy, false, false},
        {"127.0.0.1:8080", "http://127.0.0.1:8080", proxy, false, false},
        // A proxy on a port of its own.
        {"bbs.example.org:8443",
         "https://bbs.example.org:8443",
         {"https://bbs.example.org:8443"},
         true,
         true},
        {"bbs.example.org",
         "https://bbs.example.org",
         {"https://bbs.example.org:8443"},
         false,
         false},
    };
    for (const Case& c : cases) {
        // Read anew for each case, since the checks take origins already in their one form and not
        // the table's texts.
        const std::vector<Origin> allowed = Origins(c.allowed);
        EXPECT_EQ(HostAllowed(c.host, allowed), c.hostAllowed) << c.host;
        EXPECT_EQ(OriginAllowed(c.origin, allowed), c.originAllowed) << c.origin;
    }
}

// The file is eleven lines, each ended by CR LF, the last one too. The caller's name fills both
// the sixth and the seventh line, followed by the level and the minutes left. These are the fields
// that change between the two texts; the others stay as they were.
TEST(WebCallTest, TheDoorFileNamesTheWebCallerOnALocalLine) {
    // The settings are built directly and not parsed, so this also pins the defaults of the struct
    // itself: Web Caller, level 0 and 60 minutes.
    WebSettings settings;
    EXPECT_EQ(
        DoorFileText(settings),
        "0\r\n0\r\n0\r\nkestrova-web\r\n1\r\nWeb Caller\r\nWeb Caller\r\n0\r\n60\r\n1\r\n1\r\n");
    settings.callerName = "Ann Buyer";
    settings.webLevel = 30;
    settings.minutesLeft = 5;
    EXPECT_EQ(
        DoorFileText(settings),
        "0\r\n0\r\n0\r\nkestrova-web\r\n1\r\nAnn Buyer\r\nAnn Buyer\r\n30\r\n5\r\n1\r\n1\r\n");
}

// The door program comes first, as a program's own name does in its argument list. The lists are
// compared whole, so the order of the options counts as well. --time-limit stands alone and takes
// no value.
TEST(WebCallTest, TheDoorsCommandLine) {
    WebSettings settings;
    settings.door = "/usr/bin/kestrova";
    settings.databaseDir = "/var/lib/kestrova";
    EXPECT_EQ(DoorArguments(settings, "/tmp/kestrova-web.abc123/call.def456/DOOR32.SYS"),
              (std::vector<std::string>{"/usr/bin/kestrova", "--online", "--charset", "utf8",
                                        "--dir", "/var/lib/kestrova", "--door-file",
                                        "/tmp/kestrova-web.abc123/call.def456/DOOR32.SYS",
                                        "--time-limit", "--idle-minutes", "10"}));
    // Setting a door log adds --log and its path at the end; while it is empty, neither is passed.
    // Idle minutes of 0 are still passed as "0" and not left out, so the door is told the setting
    // and does not fall back on one of its own.
    settings.doorLog = "/var/log/kestrova/calls.log";
    settings.idleMinutes = 0;
    EXPECT_EQ(DoorArguments(settings, "/tmp/d/DOOR32.SYS"),
              (std::vector<std::string>{"/usr/bin/kestrova", "--online", "--charset", "utf8",
                                        "--dir", "/var/lib/kestrova", "--door-file",
                                        "/tmp/d/DOOR32.SYS", "--time-limit", "--idle-minutes", "0",
                                        "--log", "/var/log/kestrova/calls.log"}));
}

TEST(WebCallTest, LogLinesStartWithTheTimeInUtcAndTheAddress) {
    EXPECT_EQ(LogLine(0, "127.0.0.1", "call 1 started (door 42)"),
              "1970-01-01 00:00:00 UTC 127.0.0.1 call 1 started (door 42)\n");
    EXPECT_EQ(
        LogLine(1797822245, "::1", "call 7 ended: caller hung up, door exit status 0, after 12 s"),
        "2026-12-21 03:04:05 UTC ::1 call 7 ended: caller hung up, door exit status 0, after 12 "
        "s\n");
}

// The figures fit one task for the server and two for each call: 201 is just enough for 100 calls,
// and 512 holds (512 - 1) / 2 = 255. For descriptors they fit two for each call beside the
// server's own 16: 1024 holds (1024 - 16) / 2 = 504. With both limits too small, the task warning
// comes first.
TEST(WebCallTest, LimitsTooSmallForTheCallersAreNamed) {
    EXPECT_EQ(LimitWarnings(100, 64, 512, 4096), std::vector<std::string>{});
    // A limit given as nullopt is not checked and so gives no warning.
    EXPECT_EQ(LimitWarnings(100, 64, std::nullopt, std::nullopt), std::vector<std::string>{});
    // 280 is exactly 2 x 100 for the calls, 16 for the server and the 64 of the second argument,
    // so room for all of them together brings no warning.
    EXPECT_EQ(LimitWarnings(100, 64, 201, 280), std::vector<std::string>{});
    EXPECT_EQ(LimitWarnings(1000, 64, 512, 1024),
              (std::vector<std::string>{
                  "warning: the task limit of 512 holds 255 calls, fewer than --max-callers "
                  "1000; raise TasksMax= (or ulimit -u) with it",
                  "warning: the descriptor limit of 1024 holds at most 504 calls, fewer than "
                  "--max-callers 1000; raise LimitNOFILE= (or ulimit -n) with it"}));
    // The calls held are those that fit beside the server's own descriptors, no page loading.
    EXPECT_EQ(LimitWarnings(100, 64, std::nullopt, 64),
              (std::vector<std::string>{
                  "warning: the descriptor limit of 64 holds at most 24 calls, fewer than "
                  "--max-callers 100; raise LimitNOFILE= (or ulimit -n) with it"}));
    // The last argument replaces the 16 descriptors counted for the server: (60 - 12) / 2 = 24,
    // the same as (64 - 16) / 2 above.
    EXPECT_EQ(LimitWarnings(100, 64, std::nullopt, 60, 12),
              (std::vector<std::string>{
                  "warning: the descriptor limit of 60 holds at most 24 calls, fewer than "
                  "--max-callers 100; raise LimitNOFILE= (or ulimit -n) with it"}));
    // The server's own 12 already exceed the limit of 10. The count stops at 0 and does not go
    // below it or wrap round to a huge number.
    EXPECT_EQ(LimitWarnings(100, 64, std::nullopt, 10, 12),
              (std::vector<std::string>{
                  "warning: the descriptor limit of 10 holds at most 0 calls, fewer than "
                  "--max-callers 100; raise LimitNOFILE= (or ulimit -n) with it"}));
}

// Quotes and backslashes get a backslash, so the end of the quoted text stays clear. Other bytes
// outside printable ASCII become \x and two capital hex digits. This goes byte by byte: the UTF-8
// pair C2 85 is written as two escapes. A raw newline would otherwise split the log line in two.
TEST(WebCallTest, CallersTextInTheLogIsQuotedAndEscaped) {
    EXPECT_EQ(QuotedForLog("http://evil.example"), "\"http://evil.example\"");
    EXPECT_EQ(QuotedForLog("x\" \\ \n\x9b\xc2\x85"), "\"x\\\" \\\\ \\x0A\\x9B\\xC2\\x85\"");
    // Long text is cut after 100 characters. The dots that mark the cut stand inside the quotes.
    EXPECT_EQ(QuotedForLog(std::string(120, 'a')), "\"" + std::string(100, 'a') + "...\"");
}

// The first number is the exit status and the second the signal. A door killed by a signal has no
// status, which is passed as -1. Status 3 is the one here that gets words of its own.
TEST(WebCallTest, TheLastLogLineSaysHowTheDoorEnded) {
    EXPECT_EQ(DoorEndText(0, 0), "door exit status 0");
    EXPECT_EQ(DoorEndText(1, 0), "door exit status 1");
    EXPECT_EQ(DoorEndText(3, 0), "door exit status 3 (no room for the call)");
    EXPECT_EQ(DoorEndText(-1, 9), "door ended by signal 9");
}

struct ForwardingCase {
    Forwarding forwarding;
    // One entry for each field, as a header may be sent more than once. The views point at string
    // literals, which last as long as the program.
    std::vector<std::string_view> values;  // the request's X-Forwarded-For fields
    std::string note;
};

// Two fields are joined with a comma and a blank inside one pair of quotes, and a quote within a
// value is escaped as in QuotedForLog. The proxy is named after "via" when its header was used or
// could not be read. An ignored header names no proxy, since the sender is not a trusted one. A
// note starts with its own blank or comma, so it can be put straight after other text, and without
// forwarding it is empty.
const ForwardingCase ForwardingCases[] = {
    {Forwarding::None, {}, ""},
    {Forwarding::Forwarded, {"198.51.100.7"}, " via 192.0.2.10"},
    {Forwarding::Ignored,
     {"198.51.100.7", "203.0.113.1"},
     ", X-Forwarded-For \"198.51.100.7, 203.0.113.1\" ignored: not from a trusted proxy"},
    {Forwarding::Unreadable,
     {"unknown\""},
     " via 192.0.2.10, X-Forwarded-For \"unknown\\\"\" unreadable: counted as the proxy's"},
};

TEST(WebCallTest, TheStartLineSaysWhatCameThroughTheProxy) {
    for (const ForwardingCase& c : ForwardingCases) {
        SCOPED_TRACE(c.note);
        // The address is passed in each case, also where the expected note leaves it out.
        EXPECT_EQ(ForwardingNote(c.forwarding, c.values, "192.0.2.10"), c.note);
    }
}

}  // namespace
}  // namespace web
