// The door file, command line and environment of a web call, the origin check and log lines.
#include "web_call.h"

#include <array>
#include <chrono>
#include <cstdio>

namespace web {
namespace {

// These functions turn settings and request headers into plain values, without touching files or
// the network. The origin check compares text ignoring ASCII case, either against the configured
// list or, when that is empty, against the request's own Host. The door functions build the file,
// arguments and environment of one call from the same settings, and LogLine formats a time it is
// given instead of reading the clock.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

// Browsers leave a default port out of the Origin; some clients keep it in the Host.
std::string_view WithoutDefaultPort(std::string_view host, std::string_view scheme) {
    const std::string_view port = scheme == "https" ? ":443" : ":80";
    // The strict comparison keeps a host that is nothing but the port suffix from becoming empty.
    if (host.size() > port.size() && host.ends_with(port))
        return host.substr(0, host.size() - port.size());
    return host;
}

bool IsOwnOrigin(std::string_view origin, std::string_view host) {
    if (host.empty()) return false;
    for (const std::string_view scheme : {"http", "https"}) {
        const std::string prefix = std::string(scheme) + "://";
        // An origin with nothing after "://" is skipped as well.
        if (origin.size() <= prefix.size() ||
            !SameIgnoringCase(origin.substr(0, prefix.size()), prefix))
            continue;
        const std::string_view originHost =
            WithoutDefaultPort(origin.substr(prefix.size()), scheme);
        if (SameIgnoringCase(originHost, WithoutDefaultPort(host, scheme))) return true;
    }
    return false;
}

}  // namespace

bool OriginAllowed(std::string_view origin, std::string_view host,
                   const std::vector<std::string>& allowedOrigins) {
    if (origin.empty()) return false;
    // A configured list replaces the own-host rule, so this server's own origin must then be
    // listed too.
    if (allowedOrigins.empty()) return IsOwnOrigin(origin, host);
    // Whole strings are compared and no default port is stripped here, so an entry must spell the
    // port just as the browser sends it.
    for (const std::string& allowed : allowedOrigins)
        if (SameIgnoringCase(origin, allowed)) return true;
    return false;
}

// Fields are known by position alone, so their order must not change. Every line, the last
// included, ends in CR LF.
std::string DoorFileText(const WebSettings& settings) {
    // Line by line: connection type (0, local), handle, speed, board, user record, real name,
    // handle, security level, minutes left, emulation (1, ANSI), node.
    const std::array<std::string, 11> lines{"0",
                                            "0",
                                            "0",
                                            "kestrova-web",
                                            "1",
                                            settings.callerName,
                                            settings.callerName,
                                            std::to_string(settings.webLevel),
                                            std::to_string(settings.minutesLeft),
                                            "1",
                                            "1"};
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

std::vector<std::string> DoorArguments(const WebSettings& settings, const std::string& doorFile) {
    std::vector<std::string> arguments{settings.door, "--online", "--charset",
                                       "utf8",        "--dir",    settings.databaseDir,
                                       "--door-file", doorFile};
    // With no door log set, the option is left out altogether instead of passed with an empty
    // value.
    if (!settings.doorLog.empty()) {
        arguments.push_back("--log");
        arguments.push_back(settings.doorLog);
    }
    return arguments;
}

std::vector<std::string> DoorEnvironment() {
    return {"PATH=/usr/local/bin:/usr/bin:/bin", "LANG=C.UTF-8", "TERM=xterm-256color"};
}

std::string LogLine(long long unixSeconds, std::string_view address, std::string_view text) {
    using namespace std::chrono;
    const sys_seconds time{seconds{unixSeconds}};
    // Rounds down to midnight UTC, also before 1970, so the remainder is never negative. For 90061
    // seconds the day is 1970-01-02 and the remaining 3661 seconds read 01:01:01.
    const sys_days day = floor<days>(time);
    const year_month_day date{day};
    const hh_mm_ss clock{time - day};
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d-%02u-%02u %02lld:%02lld:%02lld UTC",
                  static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<long long>(clock.hours().count()),
                  static_cast<long long>(clock.minutes().count()),
                  static_cast<long long>(clock.seconds().count()));
    return std::string(stamp) + " " + std::string(address) + " " + std::string(text) + "\n";
}

}  // namespace web
