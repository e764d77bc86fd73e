// Database menu texts are built once at start-up from each home file's header record; drawing
// and the highlight work from those texts only.
#include "database/database_menu.h"

#include <algorithm>

#include "database/catalog.h"
#include "database/directory_scan.h"
#include "database/listing_files.h"
#include "info/site_texts.h"
#include "platform/system/files.h"
#include "screen/key_prompts.h"
#include "screen/run_mode.h"
#include "screen/screen.h"

namespace database {
namespace {

// Composes the database menu as finished lines of text and then paints, highlights and opens
// entries from them. The catalogue must be filled first; BuildCatalogTexts and LoadMenuRows then
// prepare the lines and rows that the drawing functions read. The current database number, from 1
// to the catalogue's count, links the parts: it selects the highlighted row, the requester shown
// and the file that gets opened.
constexpr int MenuLineWidth = 77;
constexpr int DescriptionWidth = 47;
constexpr char Corner[] = {'\xDA', '\xBF', '\xC0',
                           '\xD9'};  // top-left, top-right, bottom-left, bottom-right
constexpr char Horizontal = '\xC4';
constexpr char Vertical = '\xB3';

constexpr int MenuPromptRow = 20;
// The typo message and the notice of a database that cannot be opened, over the command-set hint.
constexpr int NoticeRow = 21;
constexpr int ToggleHintRow = 22;
constexpr int ToggleHintColumn = 20;
constexpr std::string_view ToggleHint = "(Press {T} to toggle between command sets)";
constexpr int RequesterRow = 23;

// The prompt lines of row 20, by where the program runs and the command set.
struct MenuPrompts {
    std::string_view letters;
    std::string_view arrows;
};
// In code page 437 the bytes 18 and 19 hex show as up and down arrows. The closing brace also ends
// each hex escape; a hex digit straight after it would be read as part of the number.
constexpr MenuPrompts OnlinePrompts{
    "  Press <U>p <D>own to select database, {ENTER} to use, or Go <B>ack to the BBS",
    "   Press {\x18} {\x19} to select a database, {ENTER} to use, or {ESC} to return to the BBS  "};
constexpr MenuPrompts OfflinePrompts{
    "  Press <U>p <D>own to select database, {ENTER} to use, or Go <B>ack to the DOS",
    "   Press {\x18} {\x19} to select a database, {ENTER} to use, or {ESC} to return to the DOS  "};

// Chosen afresh at each call, so a changed command set shows once DrawPromptLines runs again. Any
// set other than the letters gets the arrow text.
std::string_view MenuPrompt() {
    const MenuPrompts& prompts = screen::IsOnline() ? OnlinePrompts : OfflinePrompts;
    return screen::State.activeCommandSet == screen::CommandSet::LetterSet ? prompts.letters
                                                                           : prompts.arrows;
}

// Adds the borders without fitting the text, which must already be 77 characters wide for the
// right border to line up.
std::string Boxed(std::string_view inside) {
    std::string line(1, Vertical);
    line += inside;
    line += Vertical;
    return line;
}

// Cuts longer text as well as padding shorter text, so columns after it cannot shift.
std::string FitTo(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

// The widths add up to MenuLineWidth: 12 + 1 + 5 + 2 + 8 + 2 + 47 = 77. A change here also needs
// the two heading lines in BuildBoxLines and the arrow column in DrawHighlighted to follow.
std::string MakeMenuLine(const CatalogEntry& entry) {
    return FitTo(entry.FileName, 12) + " " + FitTo(entry.HomesText, 5) + "  " +
           FitTo(entry.FileDate, 8) + "  " + FitTo(entry.Description, DescriptionWidth);
}

std::string FillerText() {
    return std::string(info::GetSiteText(screen::IsOnline() ? info::SiteText::FillerOnline
                                                            : info::SiteText::FillerOffline));
}

void BuildBoxLines() {
    const int count = State.databaseCatalog.count;
    State.databaseMenuBoxLines[1] =
        std::string(1, Corner[0]) + std::string(MenuLineWidth, Horizontal) + Corner[1];
    State.databaseMenuBoxLines[2] =
        Boxed("Database     Homes  Date      Description Of Database                        ");
    State.databaseMenuBoxLines[3] =
        Boxed("------------ -----  --------  -----------------------------------------------");
    for (int line = 4; line <= 18; ++line) {
        const int entry = line - 3;
        State.databaseMenuBoxLines[line] =
            Boxed(entry <= count ? State.databaseCatalog.entries[entry].MenuLine : FillerText());
    }
    State.databaseMenuBoxLines[19] =
        std::string(1, Corner[2]) + std::string(MenuLineWidth, Horizontal) + Corner[3];
}

void DrawHighlighted() {
    const int row = State.databaseMenuRows[State.currentDatabase];
    screen::WriteAt(row, 2, State.databaseCatalog.entries[State.currentDatabase].MenuLine,
                    screen::Role::Select);
    // Written after the line, into the two blanks between date and description: the text starts at
    // column 2, so its characters 29 and 30 fall on columns 30 and 31.
    screen::WriteAt(row, 30, "->", screen::Role::Title);
}

std::string OpenFailureText(const std::string& missingName) {
    return "Sorry, the database file " + missingName + " could not be opened.";
}

}  // namespace

void BuildCatalogTexts() {
    if (State.databaseCatalog.count == 0) return;
    for (int d = 1; d <= State.databaseCatalog.count; ++d) {
        CatalogEntry& entry = State.databaseCatalog.entries[d];
        // The name is resolved through the last directory scan, so discovery must come first. A
        // file that cannot be opened yields blank fields and is still listed; the failure is
        // reported only when the user picks it.
        const HeaderRecord header = ReadHeaderRecord(entry.FileName, screen::IsOnline());
        entry.Description =
            FitTo(header.databaseDescription.substr(0, DescriptionWidth), DescriptionWidth);
        entry.HomesText = header.homesCount;
        entry.RequestedBy = screen::IsOnline() ? header.requesterName : std::string{};
        // Comes last because it joins the description and homes count set above.
        entry.MenuLine = MakeMenuLine(entry);
    }
    BuildBoxLines();
}

void LoadMenuRows() {
    // Matches the box, where line n is drawn on row n: entry 1 is on row 4 and entry 15 on row 18.
    for (int d = 1; d <= CatalogCapacity; ++d) State.databaseMenuRows[d] = d + 3;
}

void DrawDatabaseMenu() {
    screen::UseRole(screen::Role::Normal);
    screen::HideCursorAt(1, 1);
    for (int line = 1; line <= DatabaseMenuBoxLineCount; ++line) {
        screen::WriteLineAt(line, 1, State.databaseMenuBoxLines[line]);
    }
    DrawHighlighted();
}

void DrawPromptLines() {
    screen::HideCursorAt(MenuPromptRow, 1);
    screen::WritePrompt(MenuPromptRow, 1, MenuPrompt());
    screen::WritePrompt(ToggleHintRow, ToggleHintColumn, ToggleHint);
}

void ShowMenuTypo() {
    // Uses the same row, column and text as DrawPromptLines, so the erased stretch follows any
    // change to the hint.
    screen::WriteBlanks(ToggleHintRow, ToggleHintColumn,
                        static_cast<int>(screen::PromptWidth(ToggleHint)));
    screen::ShowTypoMessage(NoticeRow);
}

void ShowRequester() {
    if (!screen::IsOnline()) return;
    screen::WriteAt(RequesterRow, 17, "This database requested by ", screen::Role::Title);
    // The label is 27 characters long and starts at column 17, so the name follows at column 44.
    screen::WriteAt(RequesterRow, 44,
                    State.databaseCatalog.entries[State.currentDatabase].RequestedBy,
                    screen::Role::Prompt);
}

void MoveHighlight(Direction direction) {
    const int count = State.databaseCatalog.count;
    // Must run before the number changes. Rewriting the whole line in the normal role also wipes
    // the arrow, as the line has blanks there.
    screen::WriteAt(State.databaseMenuRows[State.currentDatabase], 2,
                    State.databaseCatalog.entries[State.currentDatabase].MenuLine,
                    screen::Role::Normal);
    if (direction == Direction::Up) {
        // Wraps at both ends: with three databases, Up from 1 gives 3 and Down from 3 gives 1. A
        // single database stays selected.
        State.currentDatabase = State.currentDatabase > 1 ? State.currentDatabase - 1 : count;
    } else {
        State.currentDatabase = State.currentDatabase < count ? State.currentDatabase + 1 : 1;
    }
    DrawHighlighted();
    ShowRequester();
}

bool OpenDatabase() {
    const std::string& homeFile = State.databaseCatalog.entries[State.currentDatabase].FileName;
    if (OpenListingFiles(homeFile)) return true;
    // The failing file may be the home file or its index file, so the name comes from the failure
    // record and not from the catalogue entry.
    const std::string message = OpenFailureText(LastOpenFailure().file);
    screen::WriteBlanks(ToggleHintRow, ToggleHintColumn,
                        static_cast<int>(screen::PromptWidth(ToggleHint)));
    // Centres the message: a 12-character file name makes it 58 long, so it starts at column 41 -
    // 29 = 12. Very long messages are held at column 1.
    screen::WriteAt(NoticeRow, std::max(1, 41 - static_cast<int>(message.size()) / 2), message,
                    screen::Role::Title);
    screen::WriteAt(ToggleHintRow, 27, screen::PressAnyKey, screen::Role::Prompt);
    screen::HideCursorAt(screen::PromptRow, 1);
    screen::WaitAnyKey();
    // Clears the full row, since the message's start and length vary with the file name.
    screen::WriteBlanks(NoticeRow, 1, 80);
    DrawPromptLines();
    return false;
}

}  // namespace database
