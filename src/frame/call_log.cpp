// The call log's lines and the one record of the call they are made from.
#include "frame/call_log.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "frame/state.h"
#include "platform/system/log_file.h"
#include "platform/system/log_text.h"

namespace frame {
namespace {

// Builds the call log's lines and keeps the one record they draw on, State.callLog. Calls come in
// a set order: OpenCallLog clears the state and opens the file, LogCallStart stores who is
// calling, NoteDatabaseOpened adds to the record during the call, and LogCallEnd turns it into the
// closing line. Text builders such as CallEndText work from their arguments alone, while
// WriteLogLine takes the clock and the node from outside and puts them in front.
struct CallEndWord {
    CallEnd how;
    std::string_view word;
};

constexpr std::array<CallEndWord, 6> CallEndWords{{
    {CallEnd::Quit, "quit"},
    {CallEnd::HangUp, "hang-up"},
    {CallEnd::LineLost, "line lost"},
    {CallEnd::Idle, "idle"},
    {CallEnd::Time, "time"},
    {CallEnd::Error, "error"},
}};

// Clamping keeps the field two characters wide and within the buffer: 7 gives "07", -3 gives "00"
// and 120 gives "99".
std::string TwoDigits(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", std::clamp(value, 0, 99));
    return text;
}

std::string Quoted(std::string_view text) { return "\"" + EscapedForLog(text) + "\""; }

std::string CallerPart(const CallFacts& facts) {
    if (!facts.online) return "off-line";
    return "caller " + Quoted(facts.callerName) + ", level " + std::to_string(facts.securityLevel);
}

// Hours are neither padded nor capped, and a negative duration counts as zero: 3725 seconds gives
// "1:02:05".
std::string DurationText(std::chrono::seconds duration) {
    const long long total = std::max<long long>(duration.count(), 0);
    return std::to_string(total / 3600) + ":" + TwoDigits(static_cast<int>(total / 60 % 60)) + ":" +
           TwoDigits(static_cast<int>(total % 60));
}

// The node is read from the stored record, so a line written before LogCallStart carries the
// default node 1.
void WriteLogLine(std::string_view text) {
    platform::log_file::WriteLine(
        LogLineStart(platform::ReadDateAndTime(), State.callLog.record.facts.node) +
        std::string(text));
}

}  // namespace

std::string LogLineStart(const platform::DateAndTime& when, int node) {
    return std::to_string(when.year) + "-" + TwoDigits(when.month) + "-" + TwoDigits(when.day) +
           " " + TwoDigits(when.time.hours) + ":" + TwoDigits(when.time.minutes) + ":" +
           TwoDigits(when.time.seconds) + " node " + std::to_string(node) + ": ";
}

std::string EscapedForLog(std::string_view text, std::size_t longest) {
    return platform::log_text::Escaped(text, longest, platform::log_text::Quotes::Escaped);
}

std::string_view CallEndName(CallEnd how) {
    for (const CallEndWord& entry : CallEndWords)
        if (entry.how == how) return entry.word;
    // Reached only by a value that has no entry in the table.
    return "error";
}

std::string CallStartText(const CallFacts& facts) {
    if (!facts.online) return "start, " + CallerPart(facts);
    return "start, " + CallerPart(facts) + ", minutes left " + std::to_string(facts.minutesLeft);
}

std::string CallEndText(const CallRecord& record, CallEnd how, std::chrono::seconds duration) {
    std::string databases;
    // Each name brings its own leading blank, so the list joins straight on to "databases"; an
    // empty list becomes " none".
    for (const std::string& name : record.databases) databases += " " + Quoted(name);
    return "end (" + std::string(CallEndName(how)) + ") after " + DurationText(duration) + ", " +
           CallerPart(record.facts) + ", databases" + (databases.empty() ? " none" : databases) +
           ", searches " + std::to_string(record.searches);
}

void OpenCallLog(const std::string& path) {
    // Comes before the empty-path return, so a run without a log also starts with an empty record
    // and `ended` false.
    State.callLog = CallLogState{};
    platform::log_file::CloseLog();
    if (path.empty()) return;
    if (const platform::MaybeProblem failure = platform::log_file::OpenLog(path)) {
        std::fprintf(stderr,
                     "kestrova: the call log %s cannot be opened (%s); going on without it.\n",
                     EscapedForLog(path, 200).c_str(), failure->text.c_str());
    }
}

void LogCallStart(const CallFacts& facts) {
    // The record must be in place before the start line is written, because WriteLogLine takes the
    // node from it. Clearing `ended` lets LogCallEnd write again.
    State.callLog.record = CallRecord{};
    State.callLog.record.facts = facts;
    State.callLog.started = std::chrono::steady_clock::now();
    State.callLog.ended = false;
    WriteLogLine(CallStartText(facts));
}

std::string PrintableForLog(std::string_view text) {
    return platform::log_text::Escaped(text, 1000, platform::log_text::Quotes::Kept);
}

void LogProblem(std::string_view text) { WriteLogLine(PrintableForLog(text)); }

void NoteDatabaseOpened(std::string_view homeFile) {
    std::vector<std::string>& databases = State.callLog.record.databases;
    // Trailing blanks are cut, so "METRO.HMS   " is kept as "METRO.HMS". For a name of blanks
    // only, npos + 1 wraps to 0 and the name becomes empty.
    const std::string name(homeFile.substr(0, homeFile.find_last_not_of(' ') + 1));
    if (std::find(databases.begin(), databases.end(), name) == databases.end())
        databases.push_back(name);
}

void LogCallEnd(CallEnd how, int searches) {
    // A second call does nothing, so the first reason given for the end stands.
    if (State.callLog.ended) return;
    State.callLog.ended = true;
    State.callLog.record.searches = searches;
    // A steady clock keeps the duration right even when the system's time is changed during the
    // call.
    const auto duration = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::steady_clock::now() - State.callLog.started);
    WriteLogLine(CallEndText(State.callLog.record, how, duration));
    platform::log_file::CloseLog();
}

}  // namespace frame
