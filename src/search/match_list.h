// The result of the last search: the record numbers of the homes that met every active item,
// in file order, and the per-item counters; kept until the next search or a clear.
#pragma once

#include <array>
#include <cstdint>

namespace search {

inline constexpr int MatchListCapacity = 8000;
inline constexpr int MatchCountSlots = 14;
inline constexpr int AllItemsCount = 14;  // MatchCounts entry counting homes meeting every item

// Positions 1 to 8000 (entry 0 unused).
inline std::array<std::int16_t, MatchListCapacity + 1> MatchList{};
// Entries 1 to 14; entry 14 is the number of homes meeting every item.
inline std::array<std::int16_t, MatchCountSlots + 1> MatchCounts{};

// How many homes of the match list can be viewed (at most the list's capacity).
inline int MatchListLength() {
    return MatchCounts[AllItemsCount] < MatchListCapacity ? MatchCounts[AllItemsCount]
                                                          : MatchListCapacity;
}

// A clear of every item forgets the homes found: none can be viewed until the next search.
inline void ForgetHomesFound() { MatchCounts[AllItemsCount] = 0; }

}  // namespace search
