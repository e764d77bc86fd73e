// The match rules of the search: for each testable item, the index record field it compares and
// how it compares it; and the rules of one search.
#pragma once

#include <array>
#include <cstdint>

#include "criteria/search_criteria.h"
#include "database/listing_files.h"
#include "search/match_list.h"

namespace search {

// The index record fields the search compares: those of the record's table.
using database::IndexField;

enum class Comparison {
    InRange,  // the item's lower bound <= field <= its upper bound
    Equal,    // field = the stored code of the item's choice
    AtLeast,  // field >= the stored code of the item's choice
};

struct MatchRule {
    criteria::CriteriaSlot slot;  // the active flag tested and the MatchCounts entry counted
    IndexField field;
    Comparison comparison;
    std::int16_t criteria::SearchCriteria::*choice;  // the item's choice (not for ranges)
};

inline constexpr int MatchRuleCount = 10;

// In the order the items are tested and their counts written.
inline constexpr std::array<MatchRule, MatchRuleCount> MatchRules{{
    {criteria::PriceLowSlot, IndexField::Price, Comparison::InRange, nullptr},
    {criteria::AreaSlot, IndexField::Area, Comparison::Equal,
     &criteria::SearchCriteria::AreaChoice},
    {criteria::BedroomsSlot, IndexField::Bedrooms, Comparison::AtLeast,
     &criteria::SearchCriteria::BedroomsChoice},
    {criteria::BathsSlot, IndexField::Baths, Comparison::AtLeast,
     &criteria::SearchCriteria::BathsChoice},
    {criteria::SquareFeetLowSlot, IndexField::SquareFeet, Comparison::InRange, nullptr},
    {criteria::GarageSlot, IndexField::GarageSize, Comparison::AtLeast,
     &criteria::SearchCriteria::GarageChoice},
    {criteria::LotSizeSlot, IndexField::LotSize, Comparison::Equal,
     &criteria::SearchCriteria::LotSizeChoice},
    {criteria::LotDescriptionASlot, IndexField::LotDescriptionA, Comparison::Equal,
     &criteria::SearchCriteria::LotDescriptionAChoice},
    {criteria::LotDescriptionBSlot, IndexField::LotDescriptionB, Comparison::Equal,
     &criteria::SearchCriteria::LotDescriptionBChoice},
    {criteria::HeatSlot, IndexField::HeatType, Comparison::Equal,
     &criteria::SearchCriteria::HeatChoice},
}};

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
