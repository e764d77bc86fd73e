// The result of the last search: the record numbers of the homes that met every active item,
// in file order, and the per-item counters; kept until the next search or a clear.
#pragma once

#include "search/state.h"

namespace search {

// How many homes of the match list can be viewed (at most the list's capacity).
inline int MatchListLength() {
    return State.matchCounts[AllItemsEntry] < MatchListCapacity ? State.matchCounts[AllItemsEntry]
                                                                : MatchListCapacity;
}

// A clear of every item forgets the homes found: none can be viewed until the next search.
inline void ForgetHomesFound() { State.matchCounts[AllItemsEntry] = 0; }

}  // namespace search
