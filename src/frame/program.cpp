// Start-up, the menu loop and Ending. Module state of every subsystem is set afresh here, so a
// run always starts from the same state.
#include "frame/program.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <exception>

#include "criteria/main_menu.h"
#include "criteria/search_criteria.h"
#include "criteria/state.h"
#include "database/catalog.h"
#include "database/database_menu.h"
#include "database/listing_files.h"
#include "database/state.h"
#include "door/access.h"
#include "door/call_limits.h"
#include "door/caller_line.h"
#include "door/door_info.h"
#include "door/state.h"
#include "frame/call_log.h"
#include "frame/display_setup.h"
#include "frame/ending.h"
#include "frame/state.h"
#include "info/opening_screen.h"
#include "info/site_texts.h"
#include "info/state.h"
#include "output/save_print.h"
#include "output/state.h"
#include "platform/system/descriptors.h"
#include "platform/system/directory.h"
#include "platform/system/files.h"
#include "platform/system/hang_up.h"
#include "platform/system/process.h"
#include "platform/terminal/console.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/terminal.h"
#include "platform/terminal/tick.h"
#include "platform/terminal/video.h"
#include "screen/clock.h"
#include "screen/run_mode.h"
#include "screen/screen.h"
#include "screen/state.h"
#include "search/match_list.h"
#include "search/search.h"
#include "search/state.h"
#include "viewer/long_view.h"
#include "viewer/state.h"
#include "viewer/view_menu.h"

namespace frame {
namespace {

using platform::console::SuspendCharacter;
using platform::terminal::SizeText;
using platform::terminal::SmallestColumns;
using platform::terminal::SmallestRows;

// The encoding the terminal is attached with; an asked one starts as code page 437.
platform::terminal::Encoding StartingEncoding(Charset charset) {
    return charset == Charset::Utf8 ? platform::terminal::Encoding::Utf8
                                    : platform::terminal::Encoding::Cp437;
}

// Every subsystem's state set afresh, then what this run's settings decide.
void ResetProgramState(const Settings& settings) {
    screen::State = {};
    info::State = {};
    database::State = {};
    door::State = {};
    criteria::State = {};
    search::State = {};
    viewer::State = {};
    output::State = {};
    State = {};
    platform::ResetVideo();
    criteria::ResetCriteria();
    ConnectSubsystems();
    screen::State.currentRunMode = settings.runMode;
    output::State.printerSetting = settings.printer;
    platform::files::SetDataDirectory(settings.dataDirectory);
    door::SetAddressLevel(settings.addressLevel);
    door::MarkCallStart();
}

// What ENTER on the database menu leads to: the chosen database is opened and worked with on
// the main menu, which returns with both files closed again. False when the database could not
// be opened (the menu has said so and goes on, its clock still running).
bool WorkWithCurrentDatabase() {
    if (!database::OpenDatabase()) {
        LogProblem("warning: database not opened: " + database::LastOpenFailure().reason);
        return false;
    }
    NoteDatabaseOpened(
        database::State.databaseCatalog.entries[database::State.currentDatabase].FileName);
    screen::PlaceClock(screen::NamedScreen::Off);
    criteria::ResetCriteria();
    criteria::State.currentMainItem = criteria::SearchDatabaseItem;
    screen::ClearScreen();
    criteria::RedrawMainScreen();
    criteria::RunMainMenu();
    return true;
}

// One visit of the database menu; returns true when the user leaves the program.
bool VisitDatabaseMenu() {
    screen::ClearScreen();
    database::DrawDatabaseMenu();
    database::DrawPromptLines();
    screen::PlaceClock(screen::NamedScreen::DB);
    database::ShowRequester();
    for (;;) {
        screen::HideCursorAt(23, 1);
        const screen::Key key = screen::WaitForKey();
        if (key == screen::Key::Enter) {
            if (WorkWithCurrentDatabase()) return false;
        } else if (key == screen::Key::Esc || key.IsLetter('B')) {
            platform::files::CloseAllFiles();
            return true;
        } else if (key == screen::Key::Up || key.IsLetter('U')) {
            database::MoveHighlight(database::Direction::Up);
        } else if (key == screen::Key::Down || key.IsLetter('D')) {
            database::MoveHighlight(database::Direction::Down);
        } else if (key.IsLetter('T')) {
            screen::ToggleCommandSet();
            database::DrawPromptLines();
        } else {
            database::ShowMenuTypo();
            database::DrawPromptLines();
        }
    }
}

}  // namespace

void ConnectSubsystems() {
    criteria::State.commands = {search::RunSearch, viewer::ShowViewMenu, search::ForgetHomesFound};
    viewer::State.homeKeeping = {output::SaveHome, output::PrintHome};
}

void MenuLoop() {
    while (!VisitDatabaseMenu()) {
    }
}

void StartUp(const Settings& settings) {
    screen::State.currentRunMode = settings.runMode;
    database::LoadMenuRows();
    screen::State.activeCommandSet =
        screen::IsOnline() ? screen::CommandSet::LetterSet : screen::CommandSet::ArrowSet;
    info::LoadSiteTexts();
    screen::ClearScreen();
    DisplaySetUp();
    door::ReadDoorInfo(settings.doorFile);
    info::OpeningScreen();
    if (screen::IsOnline()) door::AccessScreen();
    database::DiscoverDatabases();
    database::BuildCatalogTexts();
    database::State.currentDatabase = 1;
    if (database::State.databaseCatalog.count == 0) {
        database::NoDatabaseScreen();
        Ending();
    }
    MenuLoop();
    Ending();
}

void Ending() { platform::EndProgram(0); }

namespace {

// A problem that ends the run before it starts: on standard error and in the call log.
int Refuse(const std::string& problem) {
    std::fprintf(stderr, "kestrova: %s.\n", PrintableForLog(problem).c_str());
    LogProblem("error: " + problem);
    LogCallEnd(CallEnd::Error, 0);
    return 1;
}

// How a run that reached the end of the program ended: a limit ran out, the line went, or the
// caller left.
CallEnd HowTheCallEnded() {
    if (door::State.endedBy == door::LimitEnd::Idle) return CallEnd::Idle;
    if (door::State.endedBy == door::LimitEnd::Time) return CallEnd::Time;
    if (!platform::keyboard::LineGone()) return CallEnd::Quit;
    return platform::hang_up::LineLost() ? CallEnd::LineLost : CallEnd::HangUp;
}

int RunToEnd(const Settings& settings) {
    int status = 1;
    CallEnd how = CallEnd::Error;
    try {
        StartUp(settings);
    } catch (const platform::ProgramEnd& end) {
        status = end.status;
        how = HowTheCallEnded();
    } catch (const std::exception& failure) {
        // Whatever went wrong, the terminal is given back and the sysop learns of it.
        LogProblem(std::string("error: ") + failure.what());
    }
    LogCallEnd(how, search::State.searchesRun);
    return status;
}

// A problem the sysop must see that does not stop the call: on standard error and in the log.
void Warn(const std::string& problem) {
    std::fprintf(stderr, "kestrova: warning: %s.\n", PrintableForLog(problem).c_str());
    LogProblem("warning: " + problem);
}

// Who the call is for, as the call log's start line tells it: on-line from the door file.
CallFacts CallerFacts(const Settings& settings, const door::DoorInfo& info) {
    CallFacts facts;
    facts.online = settings.runMode == RunMode::Online;
    facts.node = settings.node.value_or(info.node > 0 ? info.node : 1);
    if (!facts.online) return facts;
    facts.callerName = info.userFirstName;
    if (!info.userLastName.empty()) facts.callerName += " " + info.userLastName;
    facts.securityLevel = info.securityLevel;
    facts.minutesLeft = info.minutesLeft;
    return facts;
}

// How long an on-line call may last: the door file's minutes left (--time-limit), the
// --call-minutes a service sets below its own cut-off, or the fewer of the two.
struct TimeAllowed {
    bool limited = false;
    int minutes = 0;
};
TimeAllowed CallTimeAllowed(const Settings& settings, int minutesLeft) {
    if (settings.runMode != RunMode::Online) return {};
    if (settings.callMinutes <= 0) return {settings.timeLimit, minutesLeft};
    if (!settings.timeLimit) return {true, settings.callMinutes};
    return {true, std::min(settings.callMinutes, minutesLeft)};
}

// The call log opened and the start line written (with what is wrong with the door file);
// no problem, or the one that ends the run.
platform::MaybeProblem StartCall(const Settings& settings) {
    OpenCallLog(settings.logFile);
    door::DoorInfo info;
    if (settings.runMode == RunMode::Online)
        info = door::ReadDoorFile(door::DoorFilePath(settings.doorFile));
    LogCallStart(CallerFacts(settings, info));
    // Without --door-file or --node there may be no board and so no door file (a caller
    // served straight over telnet): the default one missing is no problem to tell of.
    const bool doorFileNamed = !settings.doorFile.empty();
    if (info.problem && (doorFileNamed || info.readable)) Warn(info.problem->text);
    // From the first key wait on; the minutes left are the door file's, so there is no time
    // limit off-line.
    const TimeAllowed allowed = CallTimeAllowed(settings, info.minutesLeft);
    door::StartCallLimits(settings.idleMinutes, allowed.limited, allowed.minutes);
    if (!settings.dataDirectory.empty() &&
        !platform::directory::IsReadableDirectory(settings.dataDirectory)) {
        return platform::Failure("the directory " + settings.dataDirectory +
                                 " (--dir) cannot be read");
    }
    return {};
}

// The settings as the run uses them: the door file with the node put in.
Settings Resolved(const Settings& given) {
    Settings settings = given;
    settings.doorFile = DoorFileSetting(given);
    return settings;
}

platform::telnet::LineProtocol SocketProtocol(SocketKind kind) {
    switch (kind) {
        case SocketKind::Telnet:
            return platform::telnet::LineProtocol::Telnet;
        case SocketKind::Raw:
            return platform::telnet::LineProtocol::Plain;
        case SocketKind::Unsaid:
            break;
    }
    return platform::telnet::LineProtocol::QuietTelnet;
}

// Every socket of the caller's line is kept alive, so that a dead link ends the call.
void KeepLineAlive(const door::CallerLine& line) {
    platform::descriptors::KeepAlive(line.inputFd);
    if (line.outputFd != line.inputFd) platform::descriptors::KeepAlive(line.outputFd);
}

// After the door's last screen: the caller's side takes it before the door lets go of the line
// (a line already gone has nothing more to take).
void LetLineGo(const door::CallerLine& line) {
    if (platform::keyboard::LineGone() || platform::terminal::OutputFailed()) return;
    platform::descriptors::LetLineEnd(line.inputFd, line.outputFd);
}

// A call the system has no room for: the caller is told on the line (and the notice stays a
// moment, as the end of a call's does), the sysop learns why on standard error and in the log.
int RefuseForWantOfRoom(const Settings& settings, const door::CallerLine& line,
                        const std::string& problem) {
    if (settings.runMode == RunMode::Online) {
        const std::array<std::string_view, 2> lines{"All lines are busy.",
                                                    "Please call again in a few minutes."};
        platform::terminal::ShowInsteadOfScreen(lines);
        door::HoldFinalNotice();
    }
    platform::console::CloseConsole();
    LetLineGo(line);
    Refuse(problem);
    return NoRoomStatus;
}

// A caller whose terminal is too small is told so on the line, and the notice stays a moment
// before the door ends (the sysop's message goes to standard error all the same).
void TellCallerTooSmall(const door::CallerLine& line, const platform::console::TerminalSize& size) {
    platform::console::OpenRealConsole(
        line.inputFd, line.outputFd, platform::terminal::Encoding::Cp437, size.rows, line.protocol);
    const std::string first = "The terminal is " + SizeText(size.columns, size.rows) + ";";
    const std::string second =
        "Kestrova needs at least " + SizeText(SmallestColumns, SmallestRows) + ".";
    const std::array<std::string_view, 2> lines{first, second};
    platform::terminal::ShowInsteadOfScreen(lines);
    door::HoldFinalNotice();
    platform::console::CloseConsole();
    LetLineGo(line);
}

}  // namespace

int RunKestrova(const Settings& given) {
    const Settings settings = Resolved(given);
    ResetProgramState(settings);
    if (const platform::MaybeProblem problem = StartCall(settings)) return Refuse(problem->text);
    const door::CallerLine line =
        door::ChooseCallerLine({settings.runMode, settings.telnet, settings.doorFile,
                                SocketProtocol(settings.socketKind), settings.connectTo});
    if (line.refusal) return Refuse(line.refusal->text);
    namespace descriptors = platform::descriptors;
    if (line.outputFd == descriptors::StandardOutput &&
        descriptors::StandardDescriptorsAtStart().outputClosed) {
        return Refuse(ClosedOutputProblem);
    }
    KeepLineAlive(line);
    const platform::console::TerminalSize size =
        platform::console::QueryTerminalSize(line.outputFd);
    if (size.known && (size.columns < SmallestColumns || size.rows < SmallestRows)) {
        if (settings.runMode == RunMode::Online) TellCallerTooSmall(line, size);
        return Refuse("the terminal is " + SizeText(size.columns, size.rows) +
                      "; it needs at least " + SizeText(SmallestColumns, SmallestRows));
    }
    State.currentDisplayFacts =
        ReadDisplayFacts(settings, size.known ? size.columns : SmallestColumns);
    const int visibleRows =
        size.known ? std::min(size.rows, platform::ScreenRows) : platform::ScreenRows;
    const Charset charset = ChosenCharset(settings);
    platform::keyboard::SetEscapeDelay(EscapeWait(settings));
    // Off-line the operator's shell may stop and continue the program with Ctrl-Z; a caller's
    // Ctrl-Z is a key like any other (stopping the door would leave the board waiting).
    platform::console::OpenRealConsole(
        line.inputFd, line.outputFd, StartingEncoding(charset), visibleRows, line.protocol,
        settings.runMode == screen::RunMode::Online ? SuspendCharacter::IsAKey
                                                    : SuspendCharacter::StopsTheProgram);
    if (charset == Charset::Auto) platform::console::DetectEncoding();
    if (const platform::MaybeProblem problem = platform::tick::StartTicking())
        return RefuseForWantOfRoom(settings, line, problem->text);
    const int status = RunToEnd(settings);
    platform::tick::StopTicking();
    platform::console::CloseConsole();
    LetLineGo(line);
    return status;
}

int RunKestrovaHeadless(const Settings& given, std::deque<platform::keyboard::Key> keys,
                        platform::keyboard::KeyWaitObserver observer) {
    const Settings settings = Resolved(given);
    ResetProgramState(settings);
    if (const platform::MaybeProblem problem = StartCall(settings)) return Refuse(problem->text);
    State.currentDisplayFacts = ReadDisplayFacts(settings, SmallestColumns);
    platform::console::OpenHeadlessConsole(std::move(keys), std::move(observer));
    const int status = RunToEnd(settings);
    platform::console::CloseConsole();
    return status;
}

}  // namespace frame
