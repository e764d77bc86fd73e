// The door file, command line and environment of a web call, and its log lines.
#include "web/web_call.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <utility>

#include "platform/system/door32_file.h"
#include "platform/system/log_text.h"

namespace web {
namespace {

// The server's own task, and its own descriptors: standard input, output and error, the log,
// the event loop's and the signals', the listener, the run directory's lock, with room.
constexpr long ServerTasks = 1;
constexpr long ServerDescriptors = 16;

std::string LimitWarning(std::string_view what, long limit, std::string_view holds, long callsHeld,
                         int maxCallers, std::string_view raise) {
    // The count is held at 0 because a limit below what the server itself uses would make it
    // negative.
    return "warning: the " + std::string(what) + " limit of " + std::to_string(limit) + " " +
           std::string(holds) + " " + std::to_string(std::max(callsHeld, 0L)) +
           " calls, fewer than --max-callers " + std::to_string(maxCallers) + "; raise " +
           std::string(raise) + " with it";
}

}  // namespace

std::string DoorFileText(const WebSettings& settings) {
    using platform::door32_file::Door32Line;
    // A line that is not set below stays empty but is still written, since readers of this file
    // find each value by its line number.
    std::array<std::string, platform::door32_file::Door32LineCount> lines;
    const auto put = [&lines](Door32Line line, std::string text) {
        // The place comes from the line's name, so the order of the calls below does not matter.
        lines[platform::door32_file::IndexOf(line)] = std::move(text);
    };
    put(Door32Line::ConnectionType, "0");  // local: the door's standard input and output
    put(Door32Line::SocketHandle, "0");
    put(Door32Line::Speed, "0");
    put(Door32Line::BoardName, "kestrova-web");
    put(Door32Line::UserRecord, "1");
    put(Door32Line::RealName, settings.callerName);
    put(Door32Line::Handle, settings.callerName);
    put(Door32Line::SecurityLevel, std::to_string(settings.webLevel));
    put(Door32Line::MinutesLeft, std::to_string(settings.minutesLeft));
    put(Door32Line::Emulation, "1");  // ANSI
    put(Door32Line::Node, "1");
    std::string text;
    // Each line, the last included, ends in CR LF.
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

std::vector<std::string> DoorArguments(const WebSettings& settings, const std::string& doorFile) {
    // The program's path comes first, as a program expects its own name before its arguments.
    std::vector<std::string> arguments{settings.door,
                                       "--online",
                                       "--charset",
                                       "utf8",
                                       "--dir",
                                       settings.databaseDir,
                                       "--door-file",
                                       doorFile,
                                       "--time-limit",
                                       "--idle-minutes",
                                       std::to_string(settings.idleMinutes)};
    // Without a door log the option is left out entirely, rather than given an empty path.
    if (!settings.doorLog.empty()) {
        arguments.push_back("--log");
        arguments.push_back(settings.doorLog);
    }
    return arguments;
}

std::vector<std::string> DoorEnvironment() {
    return {"PATH=/usr/local/bin:/usr/bin:/bin", "LANG=C.UTF-8", "TERM=xterm-256color"};
}

std::string QuotedForLog(std::string_view callerText) {
    constexpr std::size_t Longest = 100;
    // The outer quotes are added after escaping, so a quote in the caller's text cannot be taken
    // for the closing one.
    return "\"" +
           platform::log_text::Escaped(callerText, Longest, platform::log_text::Quotes::Escaped) +
           "\"";
}

std::string DoorEndText(int exitStatus, int signal) {
    // The signal is looked at first; when there is one, `exitStatus` is not used.
    if (signal != 0) return "door ended by signal " + std::to_string(signal);
    if (exitStatus == DoorNoRoomStatus)
        return "door exit status " + std::to_string(exitStatus) + " (no room for the call)";
    return "door exit status " + std::to_string(exitStatus);
}

// The note brings its own leading space or comma, so it can be put straight after other text; with
// no forwarding it is empty.
std::string ForwardingNote(Forwarding forwarding, const std::vector<std::string_view>& values,
                           std::string_view proxy) {
    std::string header;
    // Several header fields are shown as one list, in the order they came: "a" and "b" give "a,
    // b".
    for (const std::string_view value : values)
        header += (header.empty() ? "" : ", ") + std::string(value);
    switch (forwarding) {
        case Forwarding::Forwarded:
            return " via " + std::string(proxy);
        // The header is quoted here because it is the sender's own text; the address before the
        // note stays the one that counts.
        case Forwarding::Ignored:
            return ", " + std::string(ForwardedForField) + " " + QuotedForLog(header) +
                   " ignored: not from a trusted proxy";
        case Forwarding::Unreadable:
            return " via " + std::string(proxy) + ", " + std::string(ForwardedForField) + " " +
                   QuotedForLog(header) + " unreadable: counted as the proxy's";
        case Forwarding::None:
            break;
    }
    // Only the case without forwarding gets here; the others have returned.
    return {};
}

long DescriptorsNeeded(int maxCallers, int otherConnections) {
    // For 10 callers and 5 other connections: 16 + 5 + 2 * 10 = 41.
    return ServerDescriptors + otherConnections + DescriptorsPerCall * maxCallers;
}

std::vector<std::string> LimitWarnings(int maxCallers, int otherConnections,
                                       std::optional<long> taskLimit,
                                       std::optional<long> descriptorLimit,
                                       std::optional<long> openDescriptors) {
    std::vector<std::string> warnings;
    // For 64 callers the server needs 1 + 2 * 64 = 129 tasks. A limit of 100 holds (100 - 1) / 2 =
    // 49 calls; the division drops the task left over, as half a call is no use.
    if (taskLimit && *taskLimit < ServerTasks + TasksPerCall * maxCallers)
        warnings.push_back(LimitWarning("task", *taskLimit, "holds",
                                        (*taskLimit - ServerTasks) / TasksPerCall, maxCallers,
                                        "TasksMax= (or ulimit -u)"));
    // The test uses the full need, other connections included, while the number shown leaves those
    // out; hence "at most" in the text. When the open descriptors are not known, the server's
    // fixed allowance stands in for them.
    if (descriptorLimit && *descriptorLimit < DescriptorsNeeded(maxCallers, otherConnections))
        warnings.push_back(LimitWarning(
            "descriptor", *descriptorLimit, "holds at most",
            (*descriptorLimit - openDescriptors.value_or(ServerDescriptors)) / DescriptorsPerCall,
            maxCallers, "LimitNOFILE= (or ulimit -n)"));
    return warnings;
}

std::string LogLine(long long unixSeconds, std::string_view address, std::string_view text) {
    using namespace std::chrono;
    const sys_seconds time{seconds{unixSeconds}};
    // Rounding down to the day, not towards zero, keeps the time of day from going negative for
    // times before 1970. 86461 gives 1970-01-02 and a rest of 61 s, shown as 00:01:01.
    const sys_days day = floor<days>(time);
    const year_month_day date{day};
    const hh_mm_ss clock{time - day};
    char stamp[64];
    // The casts match each argument to its format letter; the widths of the chrono types' own
    // counts differ between platforms, and a mismatch would be undefined.
    std::snprintf(stamp, sizeof stamp, "%04d-%02u-%02u %02lld:%02lld:%02lld UTC",
                  static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<long long>(clock.hours().count()),
                  static_cast<long long>(clock.minutes().count()),
                  static_cast<long long>(clock.seconds().count()));
    // The line break is part of the result, so a writer adds none. `address` and `text` go in as
    // they are: text from a caller must have been through QuotedForLog first, or a line break in
    // it would start a false line.
    return std::string(stamp) + " " + std::string(address) + " " + std::string(text) + "\n";
}

}  // namespace web
