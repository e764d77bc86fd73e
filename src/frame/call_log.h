// The call log (--log): a line when a call starts, one when it ends, and one for each problem a
// sysop must see. Lines are plain text; what came from the caller or the board is escaped.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system/time_of_day.h"

namespace frame {

// How a call ended, as the end line names it.
enum class CallEnd { Quit, HangUp, LineLost, Idle, Time, Error };

// Who is on the line, as the start and end lines tell it.
struct CallFacts {
    bool online = false;
    int node = 1;
    std::string callerName;
    int securityLevel = 0;
    int minutesLeft = 0;
};

// The call so far: what the end line reports.
struct CallRecord {
    CallFacts facts;
    std::vector<std::string> databases;  // home files opened, each once, in the order opened
    int searches = 0;
};

// The log's record of the call in progress (kept in the frame's state).
struct CallLogState {
    CallRecord record;
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    bool ended = false;
};

// "2026-03-09 07:05:01 node 3: ", the front of every line.
std::string LogLineStart(const platform::DateAndTime& when, int node);

// `text` as the log shows it: printable ASCII as it is, except that " and \ get a \ in front;
// every other byte as \xHH. At most `longest` bytes of `text` are shown; "..." marks a cut.
std::string EscapedForLog(std::string_view text, std::size_t longest = 80);

// "start, caller "Pat Caller", level 30, minutes left 42" (on-line) or "start, off-line".
std::string CallStartText(const CallFacts& facts);
// "end (quit) after 0:05:00, caller ..., databases "METRO.HMS", searches 3".
std::string CallEndText(const CallRecord& record, CallEnd how, std::chrono::seconds duration);
// "quit", "hang-up", "line lost", "idle", "time", "error".
std::string_view CallEndName(CallEnd how);

// Opens the log named by --log (nothing when it is empty); the record of the call starts afresh. A
// log that cannot be opened gives a one-line warning on standard error and the call goes on without
// it.
void OpenCallLog(const std::string& path);
// Every line from here on carries this node; the call's clock starts.
void LogCallStart(const CallFacts& facts);
// `text` with every byte outside printable ASCII (of a path, say) and every backslash escaped as
// in EscapedForLog, quotes left as they are; at most 1000 bytes of it.
std::string PrintableForLog(std::string_view text);
// A problem a sysop must see ("error: ..." or "warning: ..."), logged as PrintableForLog shows it.
void LogProblem(std::string_view text);
// The home file of a database the caller opened.
void NoteDatabaseOpened(std::string_view homeFile);
// The end line, once per call; the log is closed.
void LogCallEnd(CallEnd how, int searches);

}  // namespace frame
