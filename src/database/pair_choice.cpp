// Choosing a database's pair from what its directory holds, and telling whether it stayed so.
#include "database/pair_choice.h"

#include <algorithm>

namespace database {
namespace {

const platform::EntryFacts* SeenFacts(const PairChoice& choice, const std::string& name) {
    const auto found = std::find_if(choice.seen.begin(), choice.seen.end(),
                                    [&](const auto& entry) { return entry.first == name; });
    return found == choice.seen.end() ? nullptr : &found->second;
}

}  // namespace

PairChoice ChoosePair(const DirectoryView& view, const std::string& home, const std::string& index,
                      const std::string& databaseName) {
    PairChoice choice{home, index, {}, {}, {}};
    const auto look = [&](const std::string& name) {
        if (const platform::EntryFacts* seen = SeenFacts(choice, name)) return *seen;
        choice.seen.emplace_back(name, view.facts(name));
        return choice.seen.back().second;
    };
    const auto trusted = [&](const std::string& name, const platform::EntryFacts& facts) {
        const Distrust why = DistrustOf(facts, view.owners);
        if (why != Distrust::None) choice.leftAlone.push_back({name, facts, why});
        return why == Distrust::None;
    };
    look(home);
    look(index);
    const std::string markerName = SwapMarkerName(databaseName);
    const platform::EntryFacts marker = look(markerName);
    if (!marker.present || !trusted(markerName, marker)) return choice;
    const std::optional<std::string> text = view.readMarker(markerName);
    const std::optional<SwapMarker> moves =
        text ? ParseSwapMarker(*text, databaseName) : std::nullopt;
    if (!moves) {
        choice.problem =
            platform::BadData("an unfinished rebuild left " + markerName +
                              ", which cannot be read; the next kestrova-mkdb build of " +
                              databaseName + " removes it");
        return choice;
    }
    const platform::EntryFacts newHome = look(moves->homeFrom);
    const platform::EntryFacts newIndex = look(moves->indexFrom);
    look(moves->indexTo);
    if (newIndex.present) trusted(moves->indexFrom, newIndex);
    // Only the index is in place: the new home file is still under its hidden name.
    if (newHome.present && !newIndex.present) {
        if (!trusted(moves->homeFrom, newHome)) {
            choice.problem = platform::BadData(markerName + " names " + moves->homeFrom +
                                               ", which is not the builder's own file");
            return choice;
        }
        choice.home = moves->homeFrom;
        choice.index = moves->indexTo;
    }
    return choice;
}

bool StillAsChosen(const DirectoryView& view, PairChoice choice,
                   const platform::EntryFacts& openedHome,
                   const platform::EntryFacts& openedIndex) {
    // The opened files stand for their names: held open, neither can be freed and its inode
    // given to another file, so a name that still has it has had no rename since the open.
    for (auto& [name, facts] : choice.seen) {
        if (name == choice.home) facts = openedHome;
        if (name == choice.index) facts = openedIndex;
    }
    return openedHome.present && openedIndex.present && Unchanged(view, choice);
}

bool Unchanged(const DirectoryView& view, const PairChoice& choice) {
    return std::all_of(choice.seen.begin(), choice.seen.end(), [&](const auto& entry) {
        return view.facts(entry.first).SameFileAs(entry.second);
    });
}

}  // namespace database
