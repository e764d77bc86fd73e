// Saving and printing from the long view: SAVEHOME.TXT byte for byte, the printer command and
// device, the on-line refusal, and every failure reported with what was saved before kept whole.
#include "output/save_print.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>

#include "output/printer.h"
#include "platform/terminal/console.h"
#include "platform/terminal/keyboard.h"
#include "support/case_names.h"
#include "support/unprivileged.h"
#include "viewer/long_view.h"
#include "viewer/viewer_harness.h"

namespace {

using namespace viewertest;
namespace fs = std::filesystem;

// The bytes 0x19 and 0x18 are the down and up arrows of code page 437. The text is 78 characters
// long, and the tests add two spaces to compare the whole 80-column row.
const std::string ArrowLine =
    "\x19 next Home t<O>ggle Screens <R>elist <G>oto # <S>ave \x18 back up <P>rint ESC   ";
// The 32 characters of the message are padded to 53, and the 25 of the prompt bring it to 78, the
// same layout the Failures test builds for its messages.
const std::string Refusal =
    "ACTIVE ONLY in Off-Line version.                     Press Any Key to Continue";

// The saved home of the lettered home, written out line by line.
std::string LetteredSavedHome() {
    std::string text;
    const auto page1 = LetteredPage1();
    const auto page2 = LetteredPage2();
    // The page lines are numbered from 1 like screen rows, so element 0 is left out.
    for (int line = 1; line <= 20; ++line) text += page1[line] + "\r\n";
    text += std::string(80, ' ') + "\r\n";
    for (int line = 1; line <= 20; ++line) text += page2[line] + "\r\n";
    text += std::string(80, '-') + "\r\n";
    text += std::string(80, ' ') + "\r\n";
    return text;
}

// Splits at CR LF and keeps empty lines: "a\r\n\r\n" gives "a" and "". Text behind the last line
// end is not returned but fails the test.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(text.substr(start, end - start));
    }
    // When no further line end is found, start is just past the last one, which is the end of a
    // text that closes properly. Empty text passes too, with 0 on both sides.
    EXPECT_EQ(start, text.size()) << "text after the last line end";
    return lines;
}

class SavePrint : public ::testing::Test {
  protected:
    void SetUp() override {
        // database_ is already built when SetUp runs, so the matches are set once more after the
        // reset, which therefore cannot leave them changed.
        ResetViewerState();
        MatchedDatabase::SetMatches({2});
    }

    // The long view of the lettered home, with the keys; the script ends there.
    ScreenRun ViewWithKeys(const std::vector<Key>& keys) {
        return RunScreen(viewer::ShowLongView, keys);
    }
    fs::path SaveFile() const { return database_.Directory() / "SAVEHOME.TXT"; }
    fs::path Scratch(const char* name) const { return database_.Directory() / name; }

    MatchedDatabase database_{{LetteredHomeBytes()}, {2}};
};

TEST_F(SavePrint, TwoSavesAppendTwoWholeHomes) {
    // The toggle between the two saves means that one is made from each page. Both must still
    // write the whole home, not just the page on show.
    const ScreenRun run =
        ViewWithKeys({Key::Char('S'), Key::Char('O'), Key::Char('S'), Key::Char('q')});
    ASSERT_FALSE(run.ranOut);
    const std::string saved = testsupport::ReadBytes(SaveFile());
    EXPECT_EQ(saved, LetteredSavedHome() + LetteredSavedHome());
    const std::vector<std::string> lines = Lines(saved);
    // Two homes of 43 lines. It is an ASSERT because the lines below index into the vector.
    ASSERT_EQ(lines.size(), 86u);
    // Lines 32 to 34 of each saved home: the school lines of page 2.
    for (int line : {32, 33, 34, 75, 76, 77}) {
        EXPECT_EQ(lines[static_cast<std::size_t>(line - 1)].size(), 82u) << line;
    }
    EXPECT_EQ(lines[31].substr(67), Letters('I', 15));
    EXPECT_EQ(lines[76].substr(67), Letters('K', 15));
}

TEST_F(SavePrint, SaveKeepsWhatTheFileHeld) {
    // The save has to append: opening the file with truncation would lose this line.
    testsupport::WriteBytes(SaveFile(), "an earlier home\r\n");
    ViewWithKeys({Key::Char('s'), Key::Char('q')});
    EXPECT_EQ(testsupport::ReadBytes(SaveFile()), "an earlier home\r\n" + LetteredSavedHome());
}

TEST_F(SavePrint, SaveLeavesTheScreenAsItWas) {
    const ScreenRun run = ViewWithKeys({Key::Char('O'), Key::Char('S')});
    // Snapshot 0 is taken at the wait for the first key, 1 after the toggle and 2 after the save.
    // No key leaves the view, so the script runs out here and ranOut is not checked.
    const platform::ScreenSnapshot& before = run.atKeyWaits.at(1);
    const platform::ScreenSnapshot& after = run.atKeyWaits.at(2);
    EXPECT_EQ(Text(after, 22, 1, 22), std::string(22, ' '));
    EXPECT_EQ(Text(after, 22, 31, 19), "Home Number -     1");
    for (int row = 1; row <= 23; ++row) {
        if (row == 1) continue;  // the clock
        EXPECT_EQ(Row(after, row), Row(before, row)) << row;
    }
}

TEST_F(SavePrint, PrinterCommandReceivesTheHomeAndAFormFeed) {
    const fs::path printed = Scratch("printed.txt");
    // tee copies its standard input into the named file, which shows exactly which bytes the
    // printer command was sent.
    output::State.printerSetting = "tee " + printed.string();
    const ScreenRun run = ViewWithKeys({Key::Char('P'), Key::Char('q')});
    ASSERT_FALSE(run.ranOut);
    // The printout is the saved text plus a form feed on a line of its own, which ejects the page
    // on a printer.
    EXPECT_EQ(testsupport::ReadBytes(printed), LetteredSavedHome() + "\f\r\n");
    const platform::ScreenSnapshot& after = run.atKeyWaits.at(1);
    EXPECT_EQ(Text(after, 22, 1, 20), std::string(20, ' '));
    EXPECT_EQ(Trimmed(after, 23),
              "\x19 next Home t<O>ggle Screens <R>elist <G>oto # <S>ave \x18 back "
              "up <P>rint ESC");
    EXPECT_FALSE(fs::exists(SaveFile()));
}

TEST_F(SavePrint, PrinterCommandRunsWithoutAShell) {
    // Split at blanks this is tee with the five file names "one;touch", "two", "$(touch", "three)"
    // and "|four". The names are relative, and the checks look for them in the database directory,
    // so the command has to run there.
    output::State.printerSetting = "tee one;touch two $(touch three) |four";
    ViewWithKeys({Key::Char('P'), Key::Char('q')});
    EXPECT_EQ(testsupport::ReadBytes(Scratch("one;touch")), LetteredSavedHome() + "\f\r\n");
    for (const char* name : {"two", "$(touch", "three)", "|four"}) {
        EXPECT_TRUE(fs::exists(Scratch(name))) << name;  // tee's own arguments, files each
    }
    // A file called "three" could only come from a shell carrying out the $(touch three) part.
    EXPECT_FALSE(fs::exists(Scratch("three")));
}

TEST_F(SavePrint, PrinterDeviceIsAppendedTo) {
    // The null device keeps nothing, so the evidence is on the screen: row 23 shows the command
    // line again and not a failure message.
    output::State.printerSetting = "/dev/null";
    const ScreenRun run = ViewWithKeys({Key::Char('P'), Key::Char('q')});
    EXPECT_EQ(Trimmed(run.atKeyWaits.at(1), 23), Trimmed(run.atKeyWaits.at(0), 23));
}

TEST(PrinterWords, SplitOnBlanks) {
    EXPECT_EQ(output::PrinterCommandWords("lpr"), std::vector<std::string>{"lpr"});
    // Runs of blanks and tabs count as one separator, and those at either end make no empty words.
    EXPECT_EQ(output::PrinterCommandWords("  lpr  -P\toffice "),
              (std::vector<std::string>{"lpr", "-P", "office"}));
    // A setting of blanks gives no words at all, which is the case the Failures table reports as
    // "No printer is set."
    EXPECT_TRUE(output::PrinterCommandWords(" \t ").empty());
}

TEST(Printer, CommandStillRunningAtTheDeadlineIsStopped) {
    EXPECT_EQ(output::SendToPrinter("sleep 30", "text\r\n", std::chrono::milliseconds(100)),
              output::PrinterOutcome::TimedOut);
}

// A slow printer: a command that waits before it reads what it is sent. Done inside the deadline
// it counts as printed, with every byte taken; still waiting at the deadline it is stopped and
// nothing counts as printed.
struct SlowPrinterCase {
    const char* name;
    const char* delaySeconds;  // before the command reads its input
    std::size_t textBytes;     // more than a pipe holds: the writing itself waits for the reader
    std::chrono::milliseconds deadline;
    output::PrinterOutcome outcome;
};

class SlowPrinter : public ::testing::TestWithParam<SlowPrinterCase> {};

TEST_P(SlowPrinter, CountsAsPrintedOnlyWhenDoneInsideTheDeadline) {
    const SlowPrinterCase& c = GetParam();
    const testsupport::ScratchDirectory directory;
    const fs::path script = directory / "slow-printer";
    const fs::path printed = directory / "printed.txt";
    // The shell opens the output file only after the sleep, so the file exists only if the script
    // got past its wait. exec then puts cat in the place of the shell, and its exit status becomes
    // that of the command.
    testsupport::WriteBytes(
        script, std::string("#!/bin/sh\nsleep ") + c.delaySeconds + "\nexec cat >\"$1\"\n");
    // Without the execute permission the script could not be started as a command.
    fs::permissions(script, fs::perms::owner_all);
    const std::string text(c.textBytes, 'h');
    // The command line is split at blanks, so this relies on a scratch path that contains none.
    EXPECT_EQ(output::SendToPrinter(script.string() + " " + printed.string(), text, c.deadline),
              c.outcome);
    if (c.outcome == output::PrinterOutcome::Printed) {
        // The 300000 bytes do not fit into a pipe at once, so the sender has to wait through the
        // sleep and then go on writing until cat has taken them all.
        EXPECT_EQ(testsupport::ReadBytes(printed), text);
    } else {
        EXPECT_FALSE(fs::exists(printed));
    }
}

// Delay and deadline are far apart in every row, 0.3 against 20 seconds or 30 seconds against 300
// milliseconds, so that a busy machine does not change the outcome.
INSTANTIATE_TEST_SUITE_P(
    Table, SlowPrinter,
    ::testing::Values(SlowPrinterCase{"SmallTextInsideTheDeadline", "0.3", 3000,
                                      std::chrono::seconds(20), output::PrinterOutcome::Printed},
                      SlowPrinterCase{"LargeTextInsideTheDeadline", "0.3", 300000,
                                      std::chrono::seconds(20), output::PrinterOutcome::Printed},
                      SlowPrinterCase{"SmallTextPastTheDeadline", "30", 3000,
                                      std::chrono::milliseconds(300),
                                      output::PrinterOutcome::TimedOut}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Printer, AHangUpStopsTheWaitForTheCommand) {
    // Without the hang-up this command would end well after 30 seconds and count as printed.
    platform::console::OpenHeadlessConsole({});
    // The hang-up is already pending when the printing starts, so the wait has to notice a request
    // made before it began.
    platform::keyboard::RequestHangUp();
    const output::PrinterOutcome outcome =
        output::SendToPrinter("sleep 30", "text\r\n", std::chrono::minutes(1));
    // Left pending, the hang-up would also reach tests that run later in this process.
    platform::console::OpenHeadlessConsole({});  // clears the hang-up again
    EXPECT_EQ(outcome, output::PrinterOutcome::TimedOut);
}

TEST(Printer, CommandThatReadsNothingIsNotTakenForPrinted) {
    const std::string big(1 << 20, 'x');  // more than a pipe holds
    // The command "true" exits with status 0, so success cannot be judged by the exit status
    // alone. The text is 1048576 bytes, because a small one could sit in the pipe unread and look
    // as if it had been taken.
    EXPECT_NE(output::SendToPrinter("true", big), output::PrinterOutcome::Printed);
}

// A failure of the file or the printer: the message of row 23, then the command line back.
struct FailureCase {
    const char* name;
    const char* printer;  // for "P"; nullptr: the case is a save
    // Called before the view opens, with the path of SAVEHOME.TXT, so that it can put an obstacle
    // there.
    void (*prepare)(const fs::path& saveFile);
    std::string message;
};

// A directory under the file's name cannot be opened for writing.
void SaveFileIsADirectory(const fs::path& saveFile) { fs::create_directory(saveFile); }
// /dev/full can normally be opened and fails only when written to. The table nevertheless expects
// the "cannot be opened" message, so the save has to turn this target away before it writes.
void SaveFileIsTheFullDevice(const fs::path& saveFile) {
    fs::create_symlink("/dev/full", saveFile);
}
// The printer cases need no obstacle, but prepare is called for every case and so may not be null.
void Nothing(const fs::path&) {}

class Failures : public ::testing::TestWithParam<FailureCase> {
  protected:
    void SetUp() override { ResetViewerState(); }
};

TEST_P(Failures, AreReportedOnRow23) {
    const FailureCase& c = GetParam();
    // Built here, after SetUp has reset the state, so its matches need not be set again as in
    // SavePrint.
    MatchedDatabase database({LetteredHomeBytes()}, {2});
    const fs::path saveFile = database.Directory() / "SAVEHOME.TXT";
    c.prepare(saveFile);
    if (c.printer != nullptr) output::State.printerSetting = c.printer;
    // The first key brings up the message, seen in snapshot 1, the "x" answers it, giving snapshot
    // 2 with the command line back, and the "q" leaves the view.
    const ScreenRun run =
        RunScreen(viewer::ShowLongView,
                  {c.printer ? Key::Char('P') : Key::Char('S'), Key::Char('x'), Key::Char('q')});
    ASSERT_FALSE(run.ranOut);
    const platform::ScreenSnapshot& message = run.atKeyWaits.at(1);
    // The prompt starts after 53 characters: a message of 47 gets 6 spaces, and with the 25 of the
    // prompt the text is 78 long. A message longer than 53 would make the unsigned subtraction
    // wrap round.
    const std::string expected =
        c.message + std::string(53 - c.message.size(), ' ') + "Press Any Key to Continue";
    EXPECT_EQ(Text(message, 23, 1, 78), expected);
    EXPECT_TRUE(RunHasAttribute(message, 23, 1, 78, Select));
    EXPECT_EQ(Text(message, 22, 1, 22), std::string(22, ' '));
    EXPECT_FALSE(message.cursor.visible);
    EXPECT_EQ(Row(run.atKeyWaits.at(2), 23), ArrowLine + "  ");
}

// The printer messages follow the stage that fails: no words in the setting, a command or device
// that cannot be started or opened, a device that refuses the bytes, and a command that ends with
// a failing status.
INSTANTIATE_TEST_SUITE_P(
    Table, Failures,
    ::testing::Values(FailureCase{"SaveFileCannotBeOpened", nullptr, SaveFileIsADirectory,
                                  "SAVEHOME.TXT cannot be opened.  Home NOT saved."},
                      FailureCase{"SaveFileOnTheFullDevice", nullptr, SaveFileIsTheFullDevice,
                                  "SAVEHOME.TXT cannot be opened.  Home NOT saved."},
                      FailureCase{"NoPrinterSet", "  ", Nothing,
                                  "No printer is set.  Home NOT printed."},
                      FailureCase{"PrinterCommandMissing", "no-such-printer-command-here", Nothing,
                                  "The printer cannot be reached.  Home NOT printed."},
                      FailureCase{"PrinterDeviceMissing", "/dev/no-such-printer", Nothing,
                                  "The printer cannot be reached.  Home NOT printed."},
                      FailureCase{"PrinterDeviceFull", "/dev/full", Nothing,
                                  "The printer did not take the home.  Check it."},
                      FailureCase{"PrinterCommandFails", "false", Nothing,
                                  "The printer reported a failure.  Check it."}),
    [](const auto& info) { return std::string(info.param.name); });

// The disk fills up in the middle of a save: the file is limited to a little more than it holds.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &previous_);
        // Writing past the limit raises SIGXFSZ, which ends the process by default. Ignored, it
        // lets the write fail with an error the save can report, so this comes before the limit is
        // lowered.
        previousHandler_ = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = previous_;
        // Only the soft limit is lowered. The hard limit stays as it was, so that the destructor
        // can raise the soft one again without privileges.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        // The limit is lifted before the old handler returns, so there is no moment when a write
        // could hit the limit with the default action in place.
        setrlimit(RLIMIT_FSIZE, &previous_);
        signal(SIGXFSZ, previousHandler_);
    }

  private:
    rlimit previous_{};
    sighandler_t previousHandler_{};
};

TEST_F(SavePrint, SaveOntoAFullDiskIsReportedAndTheEarlierHomesStayWhole) {
    ViewWithKeys({Key::Char('S'), Key::Char('q')});
    const std::string earlier = testsupport::ReadBytes(SaveFile());
    ASSERT_EQ(earlier, LetteredSavedHome());
    ScreenRun run;
    {
        // The extra 1000 bytes hold about twelve lines of 80 characters with their line ends, so
        // the write fails part of the way through the new home. The scope ends the limit before
        // the last save.
        const FileSizeLimit limit(earlier.size() + 1000);
        run = ViewWithKeys({Key::Char('S'), Key::Char('x'), Key::Char('q')});
    }
    EXPECT_EQ(Text(run.atKeyWaits.at(1), 23, 1, 78),
              "SAVEHOME.TXT cannot be written.  Home NOT saved.     Press Any Key to Continue");
    // The lines that did fit must be gone again: a failed save leaves the file exactly as long as
    // it was.
    EXPECT_EQ(testsupport::ReadBytes(SaveFile()), earlier);
    // With room again, the next save must join on directly behind the earlier home.
    ViewWithKeys({Key::Char('S'), Key::Char('q')});
    EXPECT_EQ(testsupport::ReadBytes(SaveFile()), earlier + LetteredSavedHome());
}

// Run as an unprivileged user (root writes into any directory), in a directory that user owns
// and may not write into.
TEST_F(SavePrint, SaveIntoAReadOnlyDirectoryIsReported) {
    const fs::path directory = database_.Directory().Path();
    testsupport::GiveToUnprivilegedUser(directory);
    const fs::perms anyWrite =
        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    fs::permissions(directory, anyWrite, fs::perm_options::remove);
    // The lambda makes no assertions but returns a text. Whatever goes wrong inside comes back as
    // a string that differs from the expected message and shows up in the comparison below.
    const std::string shown = testsupport::AsUnprivilegedUser([&] {
        // If the directory can be written to after all, the save would succeed and prove nothing,
        // so the test is made to fail with this text.
        if (::access(directory.c_str(), W_OK) == 0) return std::string("directory writable");
        const ScreenRun run = ViewWithKeys({Key::Char('S'), Key::Char('x'), Key::Char('q')});
        if (run.atKeyWaits.size() < 2) return std::string("no message");
        return Text(run.atKeyWaits.at(1), 23, 1, 78);
    });
    // Write permission is given back before the checks, since entries cannot be removed from a
    // directory without it.
    fs::permissions(directory, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(shown,
              "SAVEHOME.TXT cannot be opened.  Home NOT saved.      Press Any Key to Continue");
    EXPECT_FALSE(fs::exists(SaveFile()));
}

TEST_F(SavePrint, OnlineBothAreRefusedAndNothingIsTouched) {
    screen::State.currentRunMode = screen::RunMode::Online;
    door::State.caller.securityLevel = 100;
    const fs::path printed = Scratch("printed.txt");
    // A working printer is set, so a refusal cannot be put down to a missing one.
    output::State.printerSetting = "tee " + printed.string();
    for (const Key key : {Key::Char('S'), Key::Char('s'), Key::Char('P'), Key::Char('p')}) {
        const ScreenRun run = ViewWithKeys({key, Key::Char('x'), Key::Char('q')});
        ASSERT_FALSE(run.ranOut);
        const platform::ScreenSnapshot& refusal = run.atKeyWaits.at(1);
        EXPECT_EQ(Text(refusal, 23, 1, 78), Refusal) << testsupport::KeyName(key);
        EXPECT_TRUE(RunHasAttribute(refusal, 23, 1, 78, Select));
        EXPECT_EQ(Text(refusal, 22, 1, 30), std::string(30, ' '));
        EXPECT_EQ(Row(run.atKeyWaits.at(2), 23), ArrowLine + "  ");
    }
    EXPECT_FALSE(fs::exists(SaveFile()));
    // tee would have created this file on starting, even with no input, so its absence shows that
    // the command was not run.
    EXPECT_FALSE(fs::exists(printed));
}

}  // namespace
