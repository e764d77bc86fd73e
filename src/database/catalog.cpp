// Database discovery over the directory scan, and its two screens.
#include "database/catalog.h"

#include "database/directory_scan.h"
#include "screen/key_prompts.h"
#include "screen/screen.h"

namespace database {
namespace {

// Fills the shared catalogue from a directory scan and shows the two screens for too many or no
// databases. Each file found goes into the next slot with its name and date; the other texts stay
// empty until the menu code reads the headers. Slots count from 1, because the count is raised
// before it is used as the index.
void AddEntry(const DirectoryEntry& found) {
    CatalogEntry& entry = State.databaseCatalog.entries[++State.databaseCatalog.count];
    entry = CatalogEntry{};
    entry.FileName = std::string(EntryName(found));
    entry.FileDate = std::string(EntryDate(found));
}

}  // namespace

void DiscoverDatabases() {
    State.databaseCatalog = Catalog{};
    DirectoryEntry found{};
    using namespace std::string_view_literals;
    // The explicit zero stays in the literal's length, and the scan rejects a pattern that does
    // not end in one. Any status but found leaves the catalogue empty.
    if (FindFirstEntry(found, "*.HMS\0"sv, 0) != ScanFound) return;
    AddEntry(found);
    while (FindNextEntry(found) == ScanFound) {
        // Without this test a sixteenth file would be stored past the last slot.
        if (State.databaseCatalog.count < CatalogCapacity) {
            AddEntry(found);
        } else {
            DatabaseLimitNotice();
        }
    }
}

// Leaves a blank screen, so a seventeenth file's notice starts afresh after the sixteenth's.
void DatabaseLimitNotice() {
    screen::ClearScreen();
    screen::WriteAt(12, 1, "NOTICE: There is a 15 database file limit and Kestrova has found ",
                    screen::Role::Select);
    screen::WriteAt(13, 1, "at least 16 valid database files. You should delete on or more of",
                    screen::Role::Select);
    screen::WriteAt(14, 1, "the older database files, (files that end with .HMS)             ",
                    screen::Role::Select);
    screen::WriteAt(16, 27, screen::PressAnyKey);
    screen::WaitAnyKey();
    screen::ClearScreen();
}

// Returns after the key with the text still displayed; ending the program is left to the caller.
void NoDatabaseScreen() {
    screen::ClearScreen();
    screen::WriteAt(10, 1, "                              ERROR", screen::Role::Prompt);
    screen::WriteAt(12, 1, "Kestrova could not find a database of homes to work with. You need to");
    screen::WriteAt(13, 1, "place the  database  files  (which end with a .HMS extention)  in the");
    screen::WriteAt(14, 1, "SAME directory as the Kestrova program.");
    screen::WriteAt(16, 1, "NOTICE: Database files are not included with the Kestrova program due");
    screen::WriteAt(17, 1, "to their size. Please look for files named OR-00191.ZIP, OR-00291.ZIP");
    screen::WriteAt(18, 1, "etc. These ZIP files are the DataBase files of homes Kestrova uses.");
    screen::WriteAt(20, 1, "                   Press Any Key To Quit Program",
                    screen::Role::Prompt);
    screen::WaitAnyKey();
}

}  // namespace database
