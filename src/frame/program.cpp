// Start-up, the menu loop and Ending. Module state of every subsystem is set afresh here, so a
// run always starts from the same state.
#include "frame/program.h"

#include <algorithm>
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
#include "platform/console.h"
#include "platform/descriptors.h"
#include "platform/directory.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "platform/tick.h"
#include "platform/video.h"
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

constexpr int MinimumColumns = 80;
constexpr int MinimumRows = 24;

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
    screen::CurrentRunMode = settings.runMode;
    output::PrinterSetting = settings.printer;
    platform::files::SetDataDirectory(settings.dataDirectory);
}

// What ENTER on the database menu leads to: the chosen database is opened and worked with on
// the main menu, which returns with both files closed again. False when the database could not
// be opened (the menu has said so and goes on, its clock still running).
bool WorkWithCurrentDatabase() {
    if (!database::OpenDatabase()) return false;
    NoteDatabaseOpened(database::DatabaseCatalog.entries[database::CurrentDatabase].FileName);
    screen::ScreenName = screen::NamedScreen::Off;
    screen::PlaceClock();
    criteria::ResetCriteria();
    criteria::CurrentMainItem = 1;
    screen::ClearScreen();
    criteria::RedrawMainScreen();
    criteria::RunMainMenu();
    return true;
}

// One visit of the database menu; returns true when the user leaves the program.
bool VisitDatabaseMenu() {
    using namespace screen;
    ClearScreen();
    database::DrawDatabaseMenu();
    database::DrawPromptLines();
    ScreenName = screen::NamedScreen::DB;
    PlaceClock();
    database::ShowRequester();
    for (;;) {
        HideCursorAt(23, 1);
        WaitForKey();
        if (LastKey == EnterKey) {
            if (WorkWithCurrentDatabase()) return false;
        } else if (LastKey == EscKey || IsLetter(LastKey, 'B')) {
            platform::files::CloseAllFiles();
            return true;
        } else if (LastKey == UpKey || IsLetter(LastKey, 'U')) {
            database::MoveHighlight(database::Direction::Up);
        } else if (LastKey == DownKey || IsLetter(LastKey, 'D')) {
            database::MoveHighlight(database::Direction::Down);
        } else if (IsLetter(LastKey, 'T')) {
            ToggleCommandSet();
            database::DrawPromptLines();
        } else {
            ShowTypoMessage();
            database::DrawPromptLines();
        }
    }
}

}  // namespace

void ConnectSubsystems() {
    criteria::Commands = {search::RunSearch, viewer::ShowViewMenu, search::ForgetHomesFound};
    viewer::HomeKeeping = {output::SaveHome, output::PrintHome};
}

void MenuLoop() {
    while (!VisitDatabaseMenu()) {
    }
}

void StartUp(const Settings& settings) {
    screen::CurrentRunMode = settings.runMode;
    database::LoadMenuRows();
    screen::ActiveCommandSet =
        screen::IsOnline() ? screen::CommandSet::LetterSet : screen::CommandSet::ArrowSet;
    database::BuildPromptLines();
    info::LoadSiteTexts();
    screen::ClearScreen();
    DisplaySetUp();
    door::ReadDoorInfo(settings.doorFile);
    info::OpeningScreen();
    if (screen::IsOnline()) door::AccessScreen();
    database::DiscoverDatabases();
    database::BuildCatalogTexts();
    database::CurrentDatabase = 1;
    if (database::DatabaseCatalog.count == 0) {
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
    std::fprintf(stderr, "kestrova: %s.\n", problem.c_str());
    LogProblem("error: " + problem);
    LogCallEnd(CallEnd::Error, 0);
    return 1;
}

// How a run that reached Ending ended: the line gone, or the caller left.
CallEnd HowTheCallEnded() {
    return platform::keyboard::LineGone() ? CallEnd::HangUp : CallEnd::Quit;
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
    LogCallEnd(how, search::SearchesRun);
    return status;
}

// Who the call is for, as the call log's start line tells it: on-line from the door file.
CallFacts CallerFacts(const Settings& settings) {
    CallFacts facts;
    facts.online = settings.runMode == RunMode::Online;
    if (!facts.online) return facts;
    const door::DoorInfo info = door::ReadDoorFile(door::DoorFilePath(settings.doorFile));
    facts.callerName = info.UserFirstName;
    if (!info.UserLastName.empty()) facts.callerName += " " + info.UserLastName;
    facts.securityLevel = info.SecurityLevel;
    facts.minutesLeft = info.MinutesLeft;
    return facts;
}

// The call log opened and the start line written; empty, or the problem that ends the run.
std::string StartCall(const Settings& settings) {
    OpenCallLog(settings.logFile);
    LogCallStart(CallerFacts(settings));
    if (!settings.dataDirectory.empty() &&
        !platform::directory::IsReadableDirectory(settings.dataDirectory)) {
        return "the directory " + EscapedForLog(settings.dataDirectory, 200) +
               " (--dir) cannot be read";
    }
    return {};
}

}  // namespace

int RunKestrova(const Settings& settings) {
    ResetProgramState(settings);
    if (const std::string problem = StartCall(settings); !problem.empty()) return Refuse(problem);
    const door::CallerLine line =
        door::ChooseCallerLine({settings.runMode, settings.telnet, settings.doorFile});
    if (!line.refusal.empty()) return Refuse(line.refusal);
    namespace descriptors = platform::descriptors;
    if (line.outputFd == descriptors::StandardOutput &&
        descriptors::StandardDescriptorsAtStart().outputClosed) {
        return Refuse(ClosedOutputProblem);
    }
    const platform::console::TerminalSize size =
        platform::console::QueryTerminalSize(line.outputFd);
    if (size.known && (size.columns < MinimumColumns || size.rows < MinimumRows)) {
        return Refuse("the terminal is " + std::to_string(size.columns) + " columns by " +
                      std::to_string(size.rows) + " rows; it needs at least " +
                      std::to_string(MinimumColumns) + " columns by " +
                      std::to_string(MinimumRows) + " rows");
    }
    CurrentDisplayFacts = ReadDisplayFacts(settings, size.known ? size.columns : MinimumColumns);
    const int visibleRows =
        size.known ? std::min(size.rows, platform::ScreenRows) : platform::ScreenRows;
    const Charset charset = ChosenCharset(settings);
    platform::keyboard::SetEscapeDelay(EscapeWait(settings));
    // Off-line the operator's shell may stop and continue the program with Ctrl-Z; a caller's
    // Ctrl-Z is a key like any other (stopping the door would leave the board waiting).
    platform::console::OpenRealConsole(line.inputFd, line.outputFd, StartingEncoding(charset),
                                       visibleRows, line.protocol,
                                       settings.runMode != screen::RunMode::Online);
    if (charset == Charset::Auto) platform::console::DetectEncoding();
    platform::tick::StartTicking();
    const int status = RunToEnd(settings);
    platform::tick::StopTicking();
    platform::console::CloseConsole();
    return status;
}

int RunKestrovaHeadless(const Settings& settings, std::deque<std::string> keys,
                        platform::keyboard::KeyWaitObserver observer) {
    ResetProgramState(settings);
    if (const std::string problem = StartCall(settings); !problem.empty()) return Refuse(problem);
    CurrentDisplayFacts = ReadDisplayFacts(settings, MinimumColumns);
    platform::console::OpenHeadlessConsole(std::move(keys), std::move(observer));
    const int status = RunToEnd(settings);
    platform::console::CloseConsole();
    return status;
}

}  // namespace frame
