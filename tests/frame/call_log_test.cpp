// The call log: the texts of its lines, escaping of what came from outside, and whole runs on the
// headless backend with the databases in another directory (--dir) and the log in a file.
#include "frame/call_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "frame/program.h"
#include "support/door_sys.h"
#include "support/headless_run.h"
#include "support/key_names.h"
#include "support/listing_fixture.h"

namespace {

using platform::keyboard::Key;

using namespace std::chrono_literals;

// Month, day and the time are padded to two digits, so 7:05:01 becomes 07:05:01, while the node is
// written as it is. LoggedLines below relies on this fixed width.
TEST(CallLogText, LineStartIsDateTimeAndNode) {
    const platform::DateAndTime when{2026, 3, 9, {7, 5, 1}};
    EXPECT_EQ(frame::LogLineStart(when, 3), "2026-03-09 07:05:01 node 3: ");
    EXPECT_EQ(frame::LogLineStart({1999, 12, 31, {23, 59, 59}}, 12),
              "1999-12-31 23:59:59 node 12: ");
}

// The text is a std::string, not a char pointer, because one case holds a zero byte.
struct EscapeCase {
    std::string text;
    std::string shown;
};

TEST(CallLogText, BytesFromOutsideAreEscaped) {
    // A quote or backslash gets a backslash before it; control bytes and those from 0x7F up become
    // \x and two capital hex digits. A line feed left as it is would split one log entry into two.
    // The zero-byte case gives its length of 2, since a plain literal would end at the zero.
    const std::vector<EscapeCase> cases{
        {"Pat Caller", "Pat Caller"},
        {"Say \"hi\"", "Say \\\"hi\\\""},
        {"back\\slash", "back\\\\slash"},
        {"a\nb\rc\x1b[2J", "a\\x0Ab\\x0Dc\\x1B[2J"},
        {"\x7f\x80\xff", "\\x7F\\x80\\xFF"},
        {std::string("\0x", 2), "\\x00x"},
        {"", ""},
    };
    for (const EscapeCase& c : cases) EXPECT_EQ(frame::EscapedForLog(c.text), c.shown) << c.text;
    // The limit counts characters of the text, not the dots added: ten letters are cut to four
    // plus "...", while a text of exactly four is left whole.
    EXPECT_EQ(frame::EscapedForLog("abcdefghij", 4), "abcd...");
    EXPECT_EQ(frame::EscapedForLog("abcd", 4), "abcd");
}

// A problem's text is not put between quotes in the log, so its own quotes can stay, unlike in
// EscapedForLog. Backslashes are still doubled, which keeps a real one apart from the start of an
// escape. The text is cut after 1000 characters.
TEST(CallLogText, ProblemsKeepTheirQuotesButNoControlBytes) {
    EXPECT_EQ(frame::PrintableForLog("the door file /a\x1b[2J\\b names \"9\""),
              "the door file /a\\x1B[2J\\\\b names \"9\"");
    EXPECT_EQ(frame::PrintableForLog(std::string(1200, 'x')), std::string(1000, 'x') + "...");
}

TEST(CallLogText, StartLines) {
    // The fields are the on-line flag, node, name, level and minutes left. The node 2 does not
    // appear in the expected text, because LogLineStart writes it.
    frame::CallFacts caller{true, 2, "Pat \"P\" Caller", 30, 42};
    EXPECT_EQ(frame::CallStartText(caller),
              "start, caller \"Pat \\\"P\\\" Caller\", level 30, minutes left 42");
    // Default facts are those of an off-line run, which has no caller to name. An on-line caller
    // with an empty name is still shown, as a pair of quotes.
    EXPECT_EQ(frame::CallStartText(frame::CallFacts{}), "start, off-line");
    EXPECT_EQ(frame::CallStartText({true, 1, "", -5, 0}),
              "start, caller \"\", level -5, minutes left 0");
}

TEST(CallLogText, EndLinesForEveryWayOut) {
    // One record serves all the ways out, so the expected lines differ only in the reason and the
    // duration.
    frame::CallRecord record{{true, 1, "Pat Caller", 29, 42}, {"METRO.HMS", "OREGON.HMS"}, 3};
    struct Case {
        frame::CallEnd how;
        std::chrono::seconds duration;
        std::string text;
    };
    // Minutes and seconds have two digits and hours as many as they need: 61 seconds give 0:01:01,
    // 3661 give 1:01:01, and 100 hours stay 100:00:00 instead of turning into days.
    const std::vector<Case> cases{
        {frame::CallEnd::Quit, 300s,
         "end (quit) after 0:05:00, caller \"Pat Caller\", level 29, databases \"METRO.HMS\" "
         "\"OREGON.HMS\", searches 3"},
        {frame::CallEnd::HangUp, 59s,
         "end (hang-up) after 0:00:59, caller \"Pat Caller\", level 29, databases \"METRO.HMS\" "
         "\"OREGON.HMS\", searches 3"},
        {frame::CallEnd::LineLost, 61s,
         "end (line lost) after 0:01:01, caller \"Pat Caller\", level 29, databases \"METRO.HMS\" "
         "\"OREGON.HMS\", searches 3"},
        {frame::CallEnd::Idle, 3600s + 61s,
         "end (idle) after 1:01:01, caller \"Pat Caller\", level 29, databases \"METRO.HMS\" "
         "\"OREGON.HMS\", searches 3"},
        {frame::CallEnd::Time, 0s,
         "end (time) after 0:00:00, caller \"Pat Caller\", level 29, databases \"METRO.HMS\" "
         "\"OREGON.HMS\", searches 3"},
        {frame::CallEnd::Error, 100 * 3600s,
         "end (error) after 100:00:00, caller \"Pat Caller\", level 29, databases \"METRO.HMS\" "
         "\"OREGON.HMS\", searches 3"},
    };
    for (const Case& c : cases) EXPECT_EQ(frame::CallEndText(record, c.how, c.duration), c.text);
    // An empty record must still make a full line, with "none" in place of the database list.
    EXPECT_EQ(frame::CallEndText(frame::CallRecord{}, frame::CallEnd::Quit, 1s),
              "end (quit) after 0:00:01, off-line, databases none, searches 0");
}

// The log's lines without their date and time ("node ..." onwards).
std::vector<std::string> LoggedLines(const std::filesystem::path& log) {
    const std::regex front("^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} (.*)$");
    std::vector<std::string> lines;
    const std::string text = testsupport::ReadBytes(log);
    std::size_t start = 0;
    // Only text that ends in a line feed is taken as a line; start is left just past the last one,
    // so whatever remains can be told apart afterwards.
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        std::smatch match;
        const std::string line = text.substr(start, end - start);
        if (std::regex_match(line, match, front)) {
            lines.push_back(match[1]);
        } else {
            // A line without the expected front is kept and marked, not skipped, so that it shows
            // up in the comparison and in the number of lines.
            lines.push_back("BAD LINE: " + line);
        }
    }
    // Every entry must be finished with a line feed; a tail without one is returned as an extra
    // line, which makes the size checks fail.
    if (start != text.size()) lines.push_back("UNENDED: " + text.substr(start));
    return lines;
}

// The end line's duration, which depends on the machine, as "D".
std::string WithoutDuration(const std::string& line) {
    // The comma that follows the duration is part of the match and is put back, and the hours may
    // have any number of digits, as CallEndText writes them.
    return std::regex_replace(line, std::regex(" after [0-9]+:[0-9]{2}:[0-9]{2},"), " after D,");
}

using testsupport::keys::Enter, testsupport::keys::Esc;

TEST(CallLogRun, OfflineRunWithDatabasesElsewhereLogsStartAndEnd) {
    testsupport::ScratchDirectory scratch;  // the current directory: no databases here
    const std::filesystem::path data = scratch / "data";
    std::filesystem::create_directory(data);
    testsupport::WriteDatabase(data, "HOMES", testsupport::MakeHomes(40));
    // A log that already holds something shows that the run adds to the file and does not start it
    // afresh.
    testsupport::WriteBytes(scratch / "call.log", "an earlier line\n");
    frame::Settings settings;
    settings.display = frame::DisplayChoice::Color;
    settings.dataDirectory = data.string();
    settings.logFile = (scratch / "call.log").string();
    // A database opened, a search (bedrooms set), back out twice.
    const auto run = testsupport::RunHeadless(
        settings,
        {Key::Char('x'), Enter, Key::Char('3'), Key::Char('R'), Key::Char('R'), Key::Char('R'),
         Enter, Enter, Key::Char(' '), Key::Char('k'), Key::Char('b'), Key::Char('b')});
    EXPECT_EQ(run.status, 0);
    const std::string text = testsupport::ReadBytes(scratch / "call.log");
    // The earlier line is 15 characters and a line feed, so the new entries start at 16. The
    // ASSERT also makes sure the text is long enough for the substr below.
    ASSERT_EQ(text.substr(0, 16), "an earlier line\n");
    // The earlier line has no date, and LoggedLines would report it as a bad line, so the file is
    // written again without it.
    testsupport::WriteBytes(scratch / "call.log", text.substr(16));
    const std::vector<std::string> lines = LoggedLines(scratch / "call.log");
    ASSERT_EQ(lines.size(), 2u) << text;
    EXPECT_EQ(lines[0], "node 1: start, off-line");
    EXPECT_EQ(WithoutDuration(lines[1]),
              "node 1: end (quit) after D, off-line, databases \"HOMES.HMS\", searches 1");
    // The database was opened from the data directory, and the run must not leave a file of that
    // name in the current one.
    EXPECT_FALSE(std::filesystem::exists(scratch / "HOMES.HMS"));
}

TEST(CallLogRun, UnreadableDataDirectoryEndsTheRunWithAnError) {
    testsupport::ScratchDirectory scratch;
    frame::Settings settings;
    // This directory is never created. The run still logs its start first, then the error, then an
    // end line with that reason, so even a failed run leaves a complete record.
    settings.dataDirectory = (scratch / "missing").string();
    settings.logFile = (scratch / "call.log").string();
    const auto run = testsupport::RunHeadless(settings, {Key::Char('x')});
    EXPECT_EQ(run.status, 1);
    const std::vector<std::string> lines = LoggedLines(scratch / "call.log");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "node 1: start, off-line");
    EXPECT_EQ(lines[1], "node 1: error: the directory " + (scratch / "missing").string() +
                            " (--dir) cannot be read");
    EXPECT_EQ(WithoutDuration(lines[2]),
              "node 1: end (error) after D, off-line, databases none, searches 0");
}

TEST(CallLogRun, AHangUpIsLoggedAsSuch) {
    testsupport::ScratchDirectory scratch;
    testsupport::WriteDatabase(scratch.Path(), "HOMES", testsupport::MakeHomes(5));
    frame::Settings settings;
    settings.display = frame::DisplayChoice::Color;
    settings.logFile = (scratch / "call.log").string();
    // The script runs out on the main menu: the line is gone.
    const auto run = testsupport::RunHeadless(settings, {Key::Char('x'), Enter});
    // Running out of keys counts as a hang-up and not as an error, so the status is 0. The
    // database was open by then, which is why the end line names it with 0 searches.
    EXPECT_EQ(run.status, 0);
    const std::vector<std::string> lines = LoggedLines(scratch / "call.log");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(WithoutDuration(lines[1]),
              "node 1: end (hang-up) after D, off-line, databases \"HOMES.HMS\", searches 0");
}

TEST(CallLogRun, ALogThatCannotBeOpenedDoesNotStopTheRun) {
    testsupport::ScratchDirectory scratch;
    testsupport::WriteDatabase(scratch.Path(), "HOMES", testsupport::MakeHomes(5));
    frame::Settings settings;
    settings.display = frame::DisplayChoice::Color;
    // The parent directory is missing, so opening the log fails with the system's "No such file or
    // directory", which the warning must quote.
    settings.logFile = (scratch / "no-such-directory" / "call.log").string();
    // The capture is closed right after the run and before the checks, so that it holds only what
    // the run wrote.
    testing::internal::CaptureStderr();
    const auto run = testsupport::RunHeadless(settings, {Key::Char('x'), Esc});
    const std::string warning = testing::internal::GetCapturedStderr();
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(warning, "kestrova: the call log " + settings.logFile +
                           " cannot be opened (No such file or directory); going on without it.\n");
}

TEST(CallLogRun, OnlineTheNodeAndTheCallerComeFromTheDoorFile) {
    struct Case {
        std::string file;
        std::string bytes;
        // A node given in the settings wins over the one in the door file: with 4 set, the file's
        // node 7 is not used. Without a setting the file's node counts, and node 1 is used if the
        // file gives none.
        std::optional<int> node;
        std::vector<std::string> lines;
    };
    // The same DORINFO text is used under three names. As DORINFO5.DEF it is read quietly, as
    // CALLER.TXT it is read with a warning, and as DOOR.SYS it does not fit, so the caller becomes
    // "1" with level 0 in place of 31.
    const std::string Stranger =
        "BOARD\r\nSYSOP\r\nNAME\r\nCOM1\r\n2400\r\n0\r\nMARY\r\nJONES\r\n"
        "SALEM\r\n1\r\n31\r\n45\r\n-1\r\n";
    const std::vector<Case> cases{
        {"DOOR.SYS",
         testsupport::DoorSys("COM1:", "7", "Rick \"R\" Greer", "110", "10", "GR"),
         std::nullopt,
         {"node 7: start, caller \"Rick \\\"R\\\" Greer\", level 110, minutes left 10"}},
        {"door.sys",
         testsupport::DoorSys("COM1:", "7", "Rick Greer", "110", "10", "GR"),
         4,
         {"node 4: start, caller \"Rick Greer\", level 110, minutes left 10"}},
        {"DORINFO5.DEF",
         Stranger,
         std::nullopt,
         {"node 5: start, caller \"MARY JONES\", level 31, minutes left 45"}},
        {"CALLER.TXT",
         Stranger,
         std::nullopt,
         {"node 1: start, caller \"MARY JONES\", level 31, minutes left 45",
          "node 1: warning: the door file ./CALLER.TXT is not named DORINFO<n>.DEF, DOOR.SYS or "
          "DOOR32.SYS; it is read as a DORINFO1.DEF"}},
        {"DOOR.SYS",
         Stranger,
         2,
         {"node 2: start, caller \"1\", level 0, minutes left 0",
          "node 2: warning: the door file ./DOOR.SYS does not have the lines of its format; the "
          "caller has security level 0"}},
    };
    for (const Case& c : cases) {
        // Runs add to an existing log, so a new directory for each case keeps the lines of the
        // case before out of the count.
        testsupport::ScratchDirectory scratch;
        testsupport::WriteBytes(scratch / c.file, c.bytes);
        frame::Settings settings;
        settings.runMode = frame::RunMode::Online;
        settings.doorFile = c.file;  // in the current directory, where the board started the door
        settings.node = c.node;
        settings.logFile = (scratch / "call.log").string();
        testing::internal::CaptureStderr();
        testsupport::RunHeadless(settings, {Key::Char('y')});
        const std::string warning = testing::internal::GetCapturedStderr();
        std::vector<std::string> lines = LoggedLines(scratch / "call.log");
        // The extra line is the end of the call. The ASSERT has to come before pop_back, which
        // must not be called on an empty list.
        ASSERT_EQ(lines.size(), c.lines.size() + 1) << c.file;
        lines.pop_back();  // the end line
        EXPECT_EQ(lines, c.lines) << c.file;
        // A warning goes to the standard error output as well, without the node but with the
        // program's name before it and a full stop after it. The expected text is therefore cut
        // from the log line, starting at the word "warning".
        EXPECT_EQ(warning,
                  c.lines.size() > 1
                      ? "kestrova: " + c.lines[1].substr(c.lines[1].find("warning")) + ".\n"
                      : "")
            << c.file;
    }
}

TEST(CallLogRun, AMissingDoorFileIsToldOfOnlyWhenOneWasNamed) {
    testsupport::ScratchDirectory scratch;
    struct Case {
        std::string doorFile;
        std::optional<int> node;
        std::string warning;  // empty: none
    };
    // Either a file name or a node counts as naming a door file; node 4 alone stands for
    // /rbbs/DORINFO4.DEF. With neither, the missing file is passed over in silence.
    const std::vector<Case> cases{
        {"", std::nullopt, ""},  // no board, as a caller served straight over telnet
        {"GONE.SYS", std::nullopt,
         "node 1: warning: the door file ./GONE.SYS cannot be read; the caller has security "
         "level 0"},
        {"", 4,
         "node 4: warning: the door file /rbbs/DORINFO4.DEF cannot be read; the caller has "
         "security level 0"},
    };
    // The last case expects that nothing can be read in /rbbs, which a real board on the machine
    // could make untrue.
    if (std::filesystem::exists("/rbbs")) GTEST_SKIP() << "this machine has a board in /rbbs";
    for (const Case& c : cases) {
        frame::Settings settings;
        settings.runMode = frame::RunMode::Online;
        settings.doorFile = c.doorFile;
        settings.node = c.node;
        settings.logFile = (scratch / "call.log").string();
        // The cases share one directory and the log grows with each run, so the old one is removed
        // first. On the first pass there is none, and remove does not treat that as an error.
        std::filesystem::remove(scratch / "call.log");
        testing::internal::CaptureStderr();
        testsupport::RunHeadless(settings, {Key::Char('y')});
        const std::string stderrText = testing::internal::GetCapturedStderr();
        const std::vector<std::string> lines = LoggedLines(scratch / "call.log");
        // A quiet run logs only its start and its end; the warning, when there is one, comes
        // between them.
        ASSERT_EQ(lines.size(), c.warning.empty() ? 2u : 3u) << c.doorFile;
        if (!c.warning.empty()) {
            EXPECT_EQ(lines[1], c.warning);
        }
        EXPECT_EQ(stderrText.empty(), c.warning.empty()) << stderrText;
    }
}

}  // namespace
