// Database discovery over the directory scan, and its two screens.
#include "database/catalog.h"

#include "database/directory_scan.h"
#include "screen/screen.h"

namespace database {
namespace {

void AddEntry(const DirectoryEntry& found) {
    CatalogEntry& entry = DatabaseCatalog.entries[++DatabaseCatalog.count];
    entry = CatalogEntry{};
    entry.FileName = std::string(EntryName(found));
    entry.FileDate = std::string(EntryDate(found));
}

}  // namespace

void DiscoverDatabases() {
    DatabaseCatalog = Catalog{};
    DirectoryEntry found{};
    using namespace std::string_view_literals;
    if (FindFirstEntry(found, "*.HMS\0"sv, 0) != ScanFound) return;
    AddEntry(found);
    while (FindNextEntry(found) == ScanFound) {
        if (DatabaseCatalog.count < CatalogCapacity) {
            AddEntry(found);
        } else {
            DatabaseLimitNotice();
        }
    }
}

void DatabaseLimitNotice() {
    using namespace screen;
    ClearScreen();
    WriteAt(12, 1, "NOTICE: There is a 15 database file limit and Kestrova has found ",
            Role::Select);
    WriteAt(13, 1, "at least 16 valid database files. You should delete on or more of",
            Role::Select);
    WriteAt(14, 1, "the older database files, (files that end with .HMS)             ",
            Role::Select);
    WriteAt(16, 27, "Press any key to continue");
    WaitAnyKey();
    ClearScreen();
}

void NoDatabaseScreen() {
    using namespace screen;
    ClearScreen();
    WriteAt(10, 1, "                              ERROR", Role::Prompt);
    WriteAt(12, 1, "Kestrova could not find a database of homes to work with. You need to");
    WriteAt(13, 1, "place the  database  files  (which end with a .HMS extention)  in the");
    WriteAt(14, 1, "SAME directory as the Kestrova program.");
    WriteAt(16, 1, "NOTICE: Database files are not included with the Kestrova program due");
    WriteAt(17, 1, "to their size. Please look for files named OR-00191.ZIP, OR-00291.ZIP");
    WriteAt(18, 1, "etc. These ZIP files are the DataBase files of homes Kestrova uses.");
    WriteAt(20, 1, "                   Press Any Key To Quit Program", Role::Prompt);
    WaitAnyKey();
}

}  // namespace database
