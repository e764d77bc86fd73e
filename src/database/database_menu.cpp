// Database menu texts are built once at start-up from each home file's header record; drawing
// and the highlight work from those texts only.
#include "database/database_menu.h"

#include <algorithm>

#include "database/catalog.h"
#include "database/directory_scan.h"
#include "database/listing_files.h"
#include "info/site_texts.h"
#include "platform/files.h"
#include "screen/run_mode.h"
#include "screen/screen.h"

namespace database {
namespace {

constexpr int MenuLineWidth = 77;
constexpr int DescriptionWidth = 47;
constexpr char Corner[] = {'\xDA', '\xBF', '\xC0',
                           '\xD9'};  // top-left, top-right, bottom-left, bottom-right
constexpr char Horizontal = '\xC4';
constexpr char Vertical = '\xB3';
constexpr char ArrowUp = '\x18';
constexpr char ArrowDown = '\x19';

int ModeIndex() { return screen::IsOnline() ? 1 : 2; }
int SetIndex() { return screen::ActiveCommandSet == screen::CommandSet::LetterSet ? 1 : 2; }

std::string Boxed(std::string_view inside) {
    std::string line(1, Vertical);
    line += inside;
    line += Vertical;
    return line;
}

std::string FitTo(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

std::string MakeMenuLine(const CatalogEntry& entry) {
    return FitTo(entry.FileName, 12) + " " + FitTo(entry.HomesText, 5) + "  " +
           FitTo(entry.FileDate, 8) + "  " + FitTo(entry.Description, DescriptionWidth);
}

std::string FillerText() {
    return std::string(info::GetSiteText(screen::IsOnline() ? info::SiteText::FillerOnline
                                                            : info::SiteText::FillerOffline));
}

void BuildBoxLines() {
    const int count = DatabaseCatalog.count;
    DatabaseMenuBoxLines[1] =
        std::string(1, Corner[0]) + std::string(MenuLineWidth, Horizontal) + Corner[1];
    DatabaseMenuBoxLines[2] =
        Boxed("Database     Homes  Date      Description Of Database                        ");
    DatabaseMenuBoxLines[3] =
        Boxed("------------ -----  --------  -----------------------------------------------");
    for (int line = 4; line <= 18; ++line) {
        const int entry = line - 3;
        DatabaseMenuBoxLines[line] =
            Boxed(entry <= count ? DatabaseCatalog.entries[entry].MenuLine : FillerText());
    }
    DatabaseMenuBoxLines[19] =
        std::string(1, Corner[2]) + std::string(MenuLineWidth, Horizontal) + Corner[3];
}

void DrawHighlighted() {
    const int row = DatabaseMenuRows[CurrentDatabase];
    screen::SelectBar();
    screen::WriteAt(row, 2, DatabaseCatalog.entries[CurrentDatabase].MenuLine);
    screen::TitleText();
    screen::WriteAt(row, 30, "->");
}

std::string OpenFailureText(const std::string& missingName) {
    return "Sorry, the database file " + missingName + " could not be opened.";
}

}  // namespace

void BuildCatalogTexts() {
    if (DatabaseCatalog.count == 0) return;
    for (int d = 1; d <= DatabaseCatalog.count; ++d) {
        CatalogEntry& entry = DatabaseCatalog.entries[d];
        const HeaderRecord header = ReadHeaderRecord(entry.FileName, screen::IsOnline());
        entry.Description =
            FitTo(header.databaseDescription.substr(0, DescriptionWidth), DescriptionWidth);
        entry.HomesText = header.homesCount;
        entry.RequestedBy = screen::IsOnline() ? header.requesterName : std::string{};
        entry.MenuLine = MakeMenuLine(entry);
    }
    BuildBoxLines();
}

void LoadMenuRows() {
    for (int d = 1; d <= CatalogCapacity; ++d) DatabaseMenuRows[d] = d + 3;
}

void BuildPromptLines() {
    const std::string arrows =
        std::string("   Press ") + ArrowUp + " " + ArrowDown + " to select a database, ";
    PromptLines[1][1] =
        "  Press <U>p <D>own to select database, ENTER to use, or Go <B>ack to the BBS";
    PromptLines[1][2] = arrows + "ENTER to use, or ESC to return to the BBS  ";
    PromptLines[2][1] =
        "  Press <U>p <D>own to select database, ENTER to use, or Go <B>ack to the DOS";
    PromptLines[2][2] = arrows + "ENTER to use, or ESC to return to the DOS  ";
}

void DrawDatabaseMenu() {
    screen::NormalText();
    screen::HideCursorAt(1, 1);
    for (int line = 1; line <= DatabaseMenuBoxLineCount; ++line) {
        screen::WriteLineAt(line, 1, DatabaseMenuBoxLines[line]);
    }
    DrawHighlighted();
    screen::NormalText();
}

void DrawPromptLines() {
    using namespace screen;
    SubduedText();
    WriteAt(22, 20, "(Press T to toggle between command sets)");
    HideCursorAt(20, 1);
    WriteLineAt(20, 1, PromptLines[ModeIndex()][SetIndex()]);
    TitleText();
    if (ActiveCommandSet == CommandSet::ArrowSet) {
        WriteAt(20, 10, std::string(1, ArrowUp));
        WriteAt(20, 12, std::string(1, ArrowDown));
        WriteAt(20, 36, "ENTER");
        WriteAt(20, 53, "ESC");
    } else {
        WriteAt(20, 10, "U");
        WriteAt(20, 15, "D");
        WriteAt(20, 41, "ENTER");
        WriteAt(20, 62, "B");
    }
    WriteAt(22, 27, "T");
    NormalText();
}

void ShowRequester() {
    if (!screen::IsOnline()) return;
    screen::TitleText();
    screen::WriteAt(23, 17, "This database requested by ");
    screen::PromptBar();
    screen::WriteAt(23, 44, DatabaseCatalog.entries[CurrentDatabase].RequestedBy);
    screen::NormalText();
}

void MoveHighlight(Direction direction) {
    const int count = DatabaseCatalog.count;
    screen::NormalText();
    screen::WriteAt(DatabaseMenuRows[CurrentDatabase], 2,
                    DatabaseCatalog.entries[CurrentDatabase].MenuLine);
    if (direction == Direction::Up) {
        CurrentDatabase = CurrentDatabase > 1 ? CurrentDatabase - 1 : count;
    } else {
        CurrentDatabase = CurrentDatabase < count ? CurrentDatabase + 1 : 1;
    }
    DrawHighlighted();
    ShowRequester();
    screen::NormalText();
}

bool OpenDatabase() {
    const std::string& homeFile = DatabaseCatalog.entries[CurrentDatabase].FileName;
    if (OpenListingFiles(homeFile)) return true;
    const std::string message = OpenFailureText(LastOpenFailure().file);
    using namespace screen;
    WriteBlanks(22, 20, 40);
    TitleText();
    WriteAt(21, std::max(1, 41 - static_cast<int>(message.size()) / 2), message);
    PromptBar();
    WriteAt(22, 27, "Press any key to continue");
    NormalText();
    HideCursorAt(23, 1);
    WaitAnyKey();
    WriteBlanks(21, 1, 80);
    DrawPromptLines();
    return false;
}

}  // namespace database
