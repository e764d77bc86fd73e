// The databases found at start-up: up to 15 home files of the current directory, with the texts
// of their database menu lines; built once and never changed during the run.
#pragma once

#include <array>
#include <string>

namespace database {

inline constexpr int CatalogCapacity = 15;

struct CatalogEntry {
    std::string FileName;     // 12 characters, blank-padded
    std::string FileDate;     // mm/dd/yy
    std::string HomesText;    // 5 characters, as stored in the header record
    std::string Description;  // 47 characters
    std::string RequestedBy;  // 20 characters on-line, empty off-line
    std::string MenuLine;     // 77 characters
};

struct Catalog {
    int count = 0;
    std::array<CatalogEntry, CatalogCapacity + 1> entries;  // 1 to count; entry 0 unused
};

inline Catalog DatabaseCatalog;

// The highlighted entry of the database menu, 1 to count.
inline int CurrentDatabase = 1;

// Fills the catalogue from the home files of the current directory (at most 15, in name
// order); shows the limit notice once for every home file beyond the fifteenth.
void DiscoverDatabases();
void DatabaseLimitNotice();
// The error screen for a directory without databases; waits for a key.
void NoDatabaseScreen();

}  // namespace database
