// Which two files make a database's pair, found without any lock, so that nobody who reads the
// databases can hold up a builder: the names are looked at, the files opened, and the names
// looked at again. A builder renames the new index and then the new home file over the old pair,
// with a swap marker beside them meanwhile; when nothing looked at changed between the two looks,
// no rename happened while the files were opened, and they are the pair of one build.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "database/swap_marker.h"
#include "platform/system/entry_facts.h"
#include "platform/system/problem.h"

namespace database {

// How the chooser sees the database's directory; names are entries of that directory.
struct DirectoryView {
    std::function<platform::EntryFacts(const std::string& name)> facts;
    // The text of a small file (a marker), or nothing when it cannot be read whole.
    std::function<std::optional<std::string>(const std::string& name)> readMarker;
    TrustedOwners owners;
};

// A file beside the pair that was not obeyed, and why.
struct LeftAlone {
    std::string name;
    platform::EntryFacts facts;
    Distrust why = Distrust::None;
};

struct PairChoice {
    std::string home;  // the entries to open
    std::string index;
    platform::MaybeProblem problem;  // the pair must not be opened: a marker is bad data
    std::vector<LeftAlone> leftAlone;
    std::vector<std::pair<std::string, platform::EntryFacts>> seen;  // every name looked at
};

// The pair of database `databaseName` (in capitals) whose files are named `home` and `index` in
// the directory. Without a trusted marker beside them, the pair under those names; with one, the
// pair the marker's renames make whole: the new index and the new home file still under its
// hidden name when only the index is in place, the pair under its names otherwise.
PairChoice ChoosePair(const DirectoryView& view, const std::string& home, const std::string& index,
                      const std::string& databaseName);

// Whether every name looked at is still what it was.
bool Unchanged(const DirectoryView& view, const PairChoice& choice);
// Whether nothing changed since the files were chosen, the names of the two opened files
// compared with the open files themselves (a name looked at but not held open may lose its
// file, and the file's inode number go to a new one): only then do the opened files make one
// build's pair.
bool StillAsChosen(const DirectoryView& view, PairChoice choice,
                   const platform::EntryFacts& openedHome, const platform::EntryFacts& openedIndex);

// How long a reader keeps choosing again while a builder renames, before it gives up, and how
// long it pauses between two tries.
inline constexpr int PairChoiceMilliseconds = 10000;
inline constexpr int PairChoicePauseMilliseconds = 5;

}  // namespace database
