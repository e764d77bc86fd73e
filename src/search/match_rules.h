// The match rules of the search, taken from the search items' table: for each item compared,
// the index record field and how it is compared; and the rules of one search.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "criteria/search_criteria.h"
#include "criteria/search_items.h"
#include "database/listing_files.h"
#include "search/match_list.h"

namespace search {

// The index record fields the search compares: those of the record's table.
using database::IndexField;

using criteria::Comparison;

// The rule of a search item that the search compares: its slot (the active flag tested and the
// MatchCounts entry counted), its field and comparison.
struct MatchRule {
    criteria::CriteriaSlot slot;
    IndexField field;
    Comparison comparison;
    criteria::SearchItem item;  // its bounds or its choice
};

constexpr int CountMatchRules() {
    int count = 0;
    for (const criteria::SearchItemRow& row : criteria::SearchItems)
        count += row.comparison != Comparison::None ? 1 : 0;
    return count;
}

inline constexpr int MatchRuleCount = CountMatchRules();

// The rules of the items the search compares, in the order of the items, in which they are
// tested and their counts written.
inline constexpr std::array<MatchRule, MatchRuleCount> MatchRules = [] {
    std::array<MatchRule, MatchRuleCount> rules{};
    std::size_t next = 0;
    for (const criteria::SearchItemRow& row : criteria::SearchItems) {
        if (row.comparison == Comparison::None) continue;
        rules[next++] = {criteria::SlotOf(row.item), row.field, row.comparison, row.item};
    }
    return rules;
}();

// One rule of a search with its values taken from the criteria: a record meets it when
// low <= field <= high. The price and the 16-bit fields are compared as integers; baths, which
// is only ever compared with a lower bound, as a real (a value that is not a number meets
// nothing).
struct ActiveRule {
    int slot;
    IndexField field;
    std::int32_t low;
    std::int32_t high;
    int offset;  // where the field stands in the index record
};

// The rules of one search, in table order.
struct ActiveRules {
    std::array<ActiveRule, MatchRuleCount> rules;
    int count = 0;
};

// The rules of the active items, in table order, with their bounds and stored
// codes (choice - 1) taken once.
ActiveRules ActivateRules(const criteria::SearchCriteria& criteria);

// Per-slot counters of a scan in progress (entries 1 to 14), wide enough never to overflow.
using ScanCounts = std::array<std::int32_t, MatchCountSlots + 1>;

}  // namespace search
