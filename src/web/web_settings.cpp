// kestrova-web's options: one table row each, read through the platform's option parser.
#include "web/web_settings.h"

#include <array>
#include <charconv>
#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/system/options.h"
#include "version.h"
#include "web/web_origin.h"

namespace web {
namespace {

using platform::options::Argument;
using platform::options::OptionRow;

// The door file keeps numbers as signed 16-bit values.
constexpr int LargestDoorNumber = 32767;
// The refusal text in ReadCallerName spells this limit out as "1 to 35", so a change here needs
// one there too.
constexpr std::size_t LongestCallerName = 35;
// The upper bound for both --max-callers and --max-per-address; each is checked alone, not against
// the other.
constexpr int MostCallers = 10000;
// The door's own bound for --idle-minutes: a day.
constexpr int MostIdleMinutes = 1440;
// The upper bound for --resume-minutes alone; 0 stays allowed and means a dropped call's door is
// not kept.
constexpr int MostResumeMinutes = 60;

// A whole number from FIRST to LAST, or an error naming the option.
platform::MaybeProblem ReadNumber(const std::string& value, int first, int last, int& number,
                                  std::string_view option) {
    int read = 0;
    // from_chars skips no leading spaces and takes no plus sign. Empty text or a value too big for
    // int comes back as a fault, and text left over shows as an end short of the last character:
    // "10x" reads 10 but stops at the x, so it is refused.
    const auto [end, fault] = std::from_chars(value.data(), value.data() + value.size(), read);
    if (fault != std::errc{} || end != value.data() + value.size() || read < first || read > last) {
        return platform::BadData("--" + std::string(option) + " needs a whole number from " +
                                 std::to_string(first) + " to " + std::to_string(last));
    }
    // Written only once every test has passed, so a refused value leaves the setting as it was.
    number = read;
    return {};
}

// A caller name the door file can hold on one line: printable ASCII only.
platform::MaybeProblem ReadCallerName(const std::string& value, std::string& name) {
    // Covers the length and a name of nothing but spaces; the characters are tested in the loop
    // below. The result is held back until after that loop, so a 40-character name with a tab in
    // it gets the message about characters, not the one about length.
    const bool printable = !value.empty() && value.size() <= LongestCallerName &&
                           value.find_first_not_of(' ') != std::string::npos;
    for (const char c : value) {
        // Bytes above 127, as in UTF-8 letters, fail whichever way char is signed: as negative
        // values they are below the space, as positive ones above the tilde.
        if (c < ' ' || c > '~')
            return platform::BadData("--caller-name takes printable ASCII characters only");
    }
    if (!printable) return platform::BadData("--caller-name takes 1 to 35 characters");
    name = value;
    return {};
}

// Reads a decimal port from 0 to 65535 that fills the whole text. The number is read as an int so
// that 65536 is seen as too large before the cast, which would turn it into 0. PORT is set only on
// success.
bool ReadPort(std::string_view text, unsigned short& port) {
    int number = 0;
    const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (fault != std::errc{} || end != text.data() + text.size() || number < 0 || number > 65535)
        return false;
    port = static_cast<unsigned short>(number);
    return true;
}

// What the parser needs to recognise an option, together with the function that checks its value
// and stores it. That function is a plain pointer, so the lambdas in the table must capture
// nothing; an empty result means the value was taken.
struct WebOption {
    std::string_view longName;
    char shortName;
    Argument argument;
    platform::MaybeProblem (*apply)(WebSettings&, const std::string& value);
};

// A row's place is the option's id, by which ParseWebSettings finds its function again. The size
// must match the rows: with too few, the spare entries would have an empty name and a null
// function. A repeated option overwrites its earlier value, except the two that append to a list,
// --allowed-origin and --trust-proxy.
constexpr std::array<WebOption, 17> WebOptions{{
    {"listen", 0, Argument::Required,
     [](WebSettings& s, const std::string& v) -> platform::MaybeProblem {
         if (ReadListenAddress(v, s.listen)) return {};
         return platform::BadData(
             "--listen needs ADDR:PORT with a numeric address, for example 127.0.0.1:8080");
     }},
    {"allowed-origin", 0, Argument::Required,
     [](WebSettings& s, const std::string& v) -> platform::MaybeProblem {
         // ReadOrigin serves only as a test of the form here; the text is stored as it was typed.
         if (!ReadOrigin(v))
             return platform::BadData(
                 "--allowed-origin needs scheme://host[:port], for example "
                 "https://bbs.example.org");
         s.allowedOrigins.push_back(v);
         return {};
     }},
    {"kestrova", 0, Argument::Required,
     [](WebSettings& s, const std::string& v) -> platform::MaybeProblem {
         // Absolute passes an empty path through unchanged, so an empty value has to be stopped
         // here.
         if (v.empty()) return platform::BadData("--kestrova needs the door program");
         s.door = v;
         return {};
     }},
    {"dir", 0, Argument::Required,
     [](WebSettings& s, const std::string& v) -> platform::MaybeProblem {
         if (v.empty()) return platform::BadData("--dir needs a directory");
         s.databaseDir = v;
         return {};
     }},
    {"page-dir", 0, Argument::Required,
     [](WebSettings& s, const std::string& v) -> platform::MaybeProblem {
         if (v.empty()) return platform::BadData("--page-dir needs a directory");
         s.pageDir = v;
         return {};
     }},
    {"caller-name", 0, Argument::Required,
     [](WebSettings& s, const std::string& v) { return ReadCallerName(v, s.callerName); }},
    {"web-level", 0, Argument::Required,
     [](WebSettings& s, const std::string& v) {
         return ReadNumber(v, 0, LargestDoorNumber, s.webLevel, "web-level");
     }},
    {"minutes", 0, Argument::Required,
     [](WebSettings& s, const std::string& v) {
         return ReadNumber(v, 1, LargestDoorNumber, s.minutesLeft, "minutes");
     }},
    {"idle-minutes", 0, Argument::Required,
     [](WebSettings& s, const std::string& v) {
         // Starts at 0, unlike --minutes, because 0 switches the idle limit off.
         return ReadNumber(v, 0, MostIdleMinutes, s.idleMinutes, "idle-minutes");
     }},
    {"max-callers", 0, Argument::Required,
     [](WebSettings& s, const std::string& v) {
         return ReadNumber(v, 1, MostCallers, s.maxCallers, "max-callers");
     }},
    {"max-per-address", 0, Argument::Required,
     [](WebSettings& s, const std::string& v) {
         return ReadNumber(v, 1, MostCallers, s.maxPerAddress, "max-per-address");
     }},
    {"resume-minutes", 0, Argument::Required,
     [](WebSettings& s, const std::string& v) {
         return ReadNumber(v, 0, MostResumeMinutes, s.resumeMinutes, "resume-minutes");
     }},
    {"trust-proxy", 0, Argument::Required,
     [](WebSettings& s, const std::string& v) -> platform::MaybeProblem {
         const std::optional<IpAddress> proxy = ReadIpAddress(v);
         if (!proxy)
             return platform::BadData(
                 "--trust-proxy needs a numeric IPv4 or IPv6 address, for example 127.0.0.1");
         s.trustedProxies.push_back(*proxy);
         return {};
     }},
    {"log", 0, Argument::Required,
     [](WebSettings& s, const std::string& v) -> platform::MaybeProblem {
         if (v.empty()) return platform::BadData("--log needs a file, or - for standard error");
         s.log = v;
         return {};
     }},
    {"door-log", 0, Argument::Required,
     [](WebSettings& s, const std::string& v) -> platform::MaybeProblem {
         if (v.empty())
             return platform::BadData("--door-log needs a file, or - for standard error");
         s.doorLog = v;
         return {};
     }},
    {"help", 'h', Argument::None,
     [](WebSettings& s, const std::string&) -> platform::MaybeProblem {
         // Only sets a flag: the options after it are still applied, and a bad value among them
         // still ends the parse with a problem.
         s.showHelp = true;
         return {};
     }},
    {"version", 0, Argument::None,
     [](WebSettings& s, const std::string&) -> platform::MaybeProblem {
         s.showVersion = true;
         return {};
     }},
}};

// The parser's view of WebOptions, built at compile time so that the two cannot drift apart. The
// row number goes in as the id: "dir" is the fourth row and gets 3.
constexpr auto OptionTable = [] {
    std::array<OptionRow, WebOptions.size()> table{};
    for (std::size_t row = 0; row < WebOptions.size(); ++row)
        table[row] = {WebOptions[row].longName, WebOptions[row].shortName, WebOptions[row].argument,
                      static_cast<int>(row)};
    return table;
}();

// Joins a relative path to the working directory and tidies it as text only: "data/../lists" in
// /srv/bbs gives /srv/bbs/lists. The disk is not consulted, so the path need not exist and
// symbolic links are not followed. Empty and already absolute paths come back untouched.
std::string Absolute(const std::string& path, const std::string& workingDirectory) {
    if (path.empty() || path.front() == '/') return path;
    std::string absolute =
        (std::filesystem::path(workingDirectory) / path).lexically_normal().string();
    // In /srv/bbs, "." normalises to "/srv/bbs/", which loses its slash here; the size test keeps
    // the root "/" whole.
    if (absolute.size() > 1 && absolute.back() == '/')
        absolute.pop_back();  // "." names a directory
    return absolute;
}

}  // namespace

// The working directory must itself be absolute for the results to be. A second run changes
// nothing, as absolute paths are left alone. A bare program name for the door also becomes a path
// in that directory; it is not looked up in PATH.
void ResolveRelativePaths(WebSettings& settings, const std::string& workingDirectory) {
    for (std::string* path : {&settings.door, &settings.databaseDir, &settings.pageDir})
        *path = Absolute(*path, workingDirectory);
    // "-" stands for standard error and must not become a file of that name. An empty name stays
    // empty, so a log that was not asked for stays off.
    for (std::string* file : {&settings.log, &settings.doorLog})
        if (*file != "-") *file = Absolute(*file, workingDirectory);
}

bool ReadListenAddress(const std::string& text, ListenAddress& address) {
    // The last colon divides host from port, since an IPv6 host has colons of its own:
    // "[::1]:8080" splits at index 5 into "[::1]" and "8080".
    const std::size_t colon = text.rfind(':');
    // Refusing a colon in first place also guarantees that host.front() below has a character to
    // read.
    if (colon == std::string::npos || colon == 0) return false;
    std::string host = text.substr(0, colon);
    if (host.front() == '[') {
        // Fewer than three characters would be "[]" or a lone bracket, with no address inside.
        if (host.size() < 3 || host.back() != ']') return false;
        host = host.substr(1, host.size() - 2);
        // Looks at the characters only, not at whether they form an address. The brackets are gone
        // by now, so "::1" is what gets stored.
        if (host.find_first_not_of("0123456789abcdefABCDEF:.") != std::string::npos) return false;
    } else if (host.find_first_not_of("0123456789.") != std::string::npos) {
        // Refuses names such as localhost, and also IPv6 without brackets: "::1:8080" leaves the
        // host "::1", whose colons are not allowed here.
        return false;
    }
    // Filled aside so that a bad port leaves ADDRESS unchanged. With nothing after the colon,
    // ReadPort gets an empty text and refuses it.
    ListenAddress read{host, 0};
    if (!ReadPort(std::string_view(text).substr(colon + 1), read.port)) return false;
    address = read;
    return true;
}

// The defaults go in first so that options can replace them. The first problem ends the work, with
// the settings only partly filled, so check the problem before using them. Paths come back as
// typed; ResolveRelativePaths is a separate step.
ParsedWebSettings ParseWebSettings(const std::vector<std::string>& arguments,
                                   const std::string& defaultDoor,
                                   const std::string& defaultPageDir) {
    ParsedWebSettings parsed;
    parsed.settings.door = defaultDoor;
    parsed.settings.pageDir = defaultPageDir;
    const platform::options::CommandLine line =
        platform::options::ParseOptionsOnly(OptionTable, arguments);
    if (line.problem) {
        parsed.problem = line.problem;
        return parsed;
    }
    for (const platform::options::ParsedOption& option : line.options) {
        // The id is the row number OptionTable gave out, so it indexes WebOptions directly.
        parsed.problem = WebOptions[option.id].apply(parsed.settings, option.value);
        if (parsed.problem) return parsed;
    }
    return parsed;
}

// The limits and defaults are written out by hand, so a changed default or a new table row needs
// its line here too. The two default paths are macros joined in at compile time and must be string
// literals.
std::string WebUsageText() {
    return "Usage: kestrova-web [options]\n"
           "Serves a web page with a terminal in it and connects each visitor, over a\n"
           "WebSocket, to a Kestrova door of their own (kestrova --online).\n"
           "\n"
           "  --listen ADDR:PORT     where to listen (default 127.0.0.1:8080; [::1]:8080\n"
           "                         for IPv6; port 0: any free port, shown in the log)\n"
           "  --allowed-origin URL   an origin whose pages may call, as scheme://host[:port];\n"
           "                         may be given again (default: the listen address's\n"
           "                         own, http://127.0.0.1:PORT and http://localhost:PORT)\n"
           "  --kestrova PATH        the door program (default: the installed kestrova,\n"
           "                         " KESTROVA_WEB_DEFAULT_DOOR
           "; run from its build\n"
           "                         tree, the build's own)\n"
           "  --dir DIR              the listing databases, the doors' --dir (default .)\n"
           "  --page-dir DIR         the page's files (default: the installed page,\n"
           "                         " KESTROVA_WEB_DEFAULT_PAGE_DIR
           "; run from\n"
           "                         its build tree, the build's own)\n"
           "  --caller-name NAME     the callers' name in their door file (default\n"
           "                         Web Caller)\n"
           "  --web-level N          the callers' security level (default 0: no street\n"
           "                         names)\n"
           "  --minutes N            the minutes left in the door file, after which the\n"
           "                         call ends (default 60)\n"
           "  --idle-minutes N       end a call after N minutes without a key, 0 for\n"
           "                         never (default 10)\n"
           "  --max-callers N        calls at once (default 100)\n"
           "  --max-per-address N    calls at once from one address (default 4)\n"
           "  --resume-minutes N     keep a call's door running N minutes for its caller\n"
           "                         to call back after the line drops, 0 for never\n"
           "                         (default 2)\n"
           "  --trust-proxy ADDR     a proxy in front (nginx, say) whose X-Forwarded-For\n"
           "                         names the caller for the limits and the log; may be\n"
           "                         given again (default: none, the header is ignored)\n"
           "  --log FILE|-           one line per call and per refusal (default -,\n"
           "                         standard error)\n"
           "  --door-log FILE|-      the doors' own call log, given as their --log\n"
           "                         (default: none)\n"
           "  --help, -h             show this text and end\n"
           "  --version              show the version and end\n"
           "\n"
           "The user's manual and kestrova-web(1) describe the page, the limits and a\n"
           "TLS proxy in front.\n";
}

std::string WebVersionText() { return "kestrova-web " KESTROVA_VERSION "\n"; }

}  // namespace web
