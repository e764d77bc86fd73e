// The search: scanning the open index file against the active items, counting item by item,
// with the progress screen.
#pragma once

#include "search/state.h"

namespace search {

// The keyboard is polled, and the counts brought to the screen, after the first record and then
// after every 1024th record examined: a poll costs a system call, which done for every record
// would take more time than the matching itself, while 1024 records take well under a
// millisecond. Keys typed ahead are therefore seen after the first record, one key per poll.
inline constexpr int KeyPollInterval = 1024;

// The main menu's "Search Database For Matches": the no-item notice when no item is active,
// otherwise the progress screen, the scan and its ending, and the menu box given back.
void RunSearch();

// Scans index records 2 to the end of the file (at most to record 32767), fills MatchCounts and
// MatchList, writes the counts on the progress screen and sets ScanAborted. More than 8000
// homes meeting every item are all counted; the list keeps the first 8000.
void ScanIndex();

}  // namespace search
