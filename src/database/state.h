// The database subsystem's state in one place: the databases found and the highlighted one, the
// database menu's lines, the open database's two files and the directory scan's search area.
// One assignment (State = {}) sets it afresh.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/system/directory.h"
#include "platform/system/files.h"

namespace database {

inline constexpr int CatalogCapacity = 15;
inline constexpr int DatabaseMenuBoxLineCount = 19;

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

// A file the directory scan found, and the name it is shown under (at most 12 characters, code
// page 437).
struct ScanMatch {
    platform::directory::FileFacts file;
    std::string shownName;
};

// A shown name that differs from the file's own name, both without their last three characters
// (the extension), so that it stands for the other file of the pair too.
struct ShownAs {
    std::string shownPrefix;
    std::string diskPrefix;
};

// The directory scan's search area: the matching files of the directory, taken in name order
// when the scan starts, the position of the next one, and the shown names of the scan that
// differ from the files' own names.
struct SearchArea {
    std::vector<ScanMatch> matches;
    std::size_t next = 0;
    std::vector<ShownAs> renamed;
};

struct DatabaseState {
    Catalog databaseCatalog;
    int currentDatabase = 1;  // the highlighted entry of the database menu, 1 to count
    std::array<std::string, DatabaseMenuBoxLineCount + 1> databaseMenuBoxLines;  // 1 to 19
    std::array<int, 16> databaseMenuRows{};                                      // 1 to 15
    // The open database: home file and index file, 0 when closed.
    platform::files::FileNumber homeFile = 0;
    platform::files::FileNumber indexFile = 0;
    // Why the last open of a database failed: the file and the reason.
    std::string unopenedFile;
    std::string openProblem;
    SearchArea searchArea;
};

inline DatabaseState State;

}  // namespace database
