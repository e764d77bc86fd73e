// Start-up, the menu loop and Ending. Module state of every subsystem is set afresh here, so a
// run always starts from the same state.
#include "frame/program.h"

#include <algorithm>
#include <cstdio>

#include "criteria/main_menu.h"
#include "criteria/search_criteria.h"
#include "database/catalog.h"
#include "database/database_menu.h"
#include "database/listing_files.h"
#include "door/caller_line.h"
#include "door/door_info.h"
#include "frame/display_setup.h"
#include "frame/ending.h"
#include "frame/run_mode.h"
#include "info/opening_screen.h"
#include "info/site_texts.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "platform/tick.h"
#include "platform/video.h"
#include "screen/clock.h"
#include "screen/screen.h"
#include "search/match_list.h"

namespace frame {
namespace {

constexpr int MinimumColumns = 80;
constexpr int MinimumRows = 24;

// The encoding the terminal is attached with; an asked one starts as code page 437.
platform::terminal::Encoding StartingEncoding(Charset charset) {
    return charset == Charset::Utf8 ? platform::terminal::Encoding::Utf8
                                    : platform::terminal::Encoding::Cp437;
}

void ResetProgramState(const Settings& settings) {
    CurrentSettings = settings;
    CurrentRunMode = settings.runMode;
    door::Caller = door::DoorInfo{};
    screen::MonitorKind.clear();
    screen::LastKey.clear();
    screen::MenuKey.clear();
    screen::ScreenName = "Off";
    database::DatabaseCatalog = database::Catalog{};
    database::CurrentDatabase = 1;
    criteria::ResetCriteria();
    criteria::CurrentMainItem = 1;
    search::MatchCounts.fill(0);
    platform::ResetVideo();
}

// What ENTER on the database menu leads to: the chosen database is opened and worked with on
// the main menu, which returns with both files closed again. False when the database could not
// be opened (the menu has said so and goes on, its clock still running).
bool WorkWithCurrentDatabase() {
    if (!database::OpenDatabase()) return false;
    screen::ScreenName = "Off";
    screen::PlaceClock();
    criteria::ResetCriteria();
    criteria::CurrentMainItem = 1;
    screen::ClearScreen();
    screen::RedrawMainScreen();
    criteria::RunMainMenu();
    return true;
}

// One visit of the database menu; returns true when the user leaves the program.
bool VisitDatabaseMenu() {
    using namespace screen;
    ClearScreen();
    database::DrawDatabaseMenu();
    database::DrawPromptLines();
    ScreenName = "DB";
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

void MenuLoop() {
    while (!VisitDatabaseMenu()) {
    }
}

void StartUp(const Settings& settings) {
    CurrentRunMode = settings.runMode;
    database::LoadMenuRows();
    screen::ActiveCommandSet =
        IsOnline() ? screen::CommandSet::LetterSet : screen::CommandSet::ArrowSet;
    database::BuildPromptLines();
    info::LoadSiteTexts();
    screen::ClearScreen();
    DisplaySetUp();
    door::ReadDoorInfo();
    info::OpeningScreen();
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

void Ending() {
    platform::files::CloseAllFiles();
    screen::ScreenName = "Off";
    screen::PlaceClock();
    platform::EndProgram(0);
}

namespace {

int RunToEnd(const Settings& settings) {
    try {
        StartUp(settings);
    } catch (const platform::ProgramEnd& end) {
        return end.status;
    }
}

}  // namespace

int RunKestrova(const Settings& settings) {
    const door::CallerLine line = door::ChooseCallerLine(settings);
    if (!line.refusal.empty()) {
        std::fprintf(stderr, "kestrova: %s.\n", line.refusal.c_str());
        return 1;
    }
    if (line.outputFd == STDOUT_FILENO && platform::StandardDescriptorsAtStart().outputClosed) {
        std::fputs(ClosedOutputMessage, stderr);
        return 1;
    }
    const platform::console::TerminalSize size =
        platform::console::QueryTerminalSize(line.outputFd);
    if (size.known && (size.columns < MinimumColumns || size.rows < MinimumRows)) {
        std::fprintf(stderr,
                     "kestrova: the terminal is %d columns by %d rows; it needs at least %d "
                     "columns by %d rows.\n",
                     size.columns, size.rows, MinimumColumns, MinimumRows);
        return 1;
    }
    ResetProgramState(settings);
    CurrentDisplayFacts = ReadDisplayFacts(settings, size.known ? size.columns : MinimumColumns);
    const int visibleRows =
        size.known ? std::min(size.rows, platform::ScreenRows) : platform::ScreenRows;
    const Charset charset = ChosenCharset(settings);
    platform::keyboard::SetEscapeDelay(EscapeWait(settings));
    // Off-line the operator's shell may stop and continue the program with Ctrl-Z; a caller's
    // Ctrl-Z is a key like any other (stopping the door would leave the board waiting).
    platform::console::OpenRealConsole(line.inputFd, line.outputFd, StartingEncoding(charset),
                                       visibleRows, line.protocol, !IsOnline());
    if (charset == Charset::Auto) platform::console::DetectEncoding();
    platform::tick::StartTicking();
    const int status = RunToEnd(settings);
    platform::tick::StopTicking();
    platform::console::CloseConsole();
    return status;
}

int RunKestrovaHeadless(const Settings& settings, std::deque<std::string> keys) {
    ResetProgramState(settings);
    CurrentDisplayFacts = ReadDisplayFacts(settings, MinimumColumns);
    platform::console::OpenHeadlessConsole(std::move(keys));
    const int status = RunToEnd(settings);
    platform::console::CloseConsole();
    return status;
}

}  // namespace frame
