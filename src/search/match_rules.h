// The match rules of the search: for each testable item, the index record field it compares, how
// it compares it, and the progress box row its count stands on; and the rules of one search.
#pragma once

#include <array>
#include <cstdint>

#include "criteria/search_criteria.h"
#include "database/listing_files.h"
#include "search/match_list.h"

namespace search {

// The index record fields the search compares.
enum class IndexField {
    Price,
    Area,
    Bedrooms,
    Baths,
    SquareFeet,
    GarageSize,
    LotSize,
    LotDescriptionA,
    LotDescriptionB,
    HeatType,
};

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
    int countRow;                                    // row of the progress box
};

inline constexpr int MatchRuleCount = 10;

// In the order the items are tested and their counts written.
inline constexpr std::array<MatchRule, MatchRuleCount> MatchRules{{
    {criteria::PriceLowSlot, IndexField::Price, Comparison::InRange, nullptr, 4},
    {criteria::AreaSlot, IndexField::Area, Comparison::Equal, &criteria::SearchCriteria::AreaChoice,
     5},
    {criteria::BedroomsSlot, IndexField::Bedrooms, Comparison::AtLeast,
     &criteria::SearchCriteria::BedroomsChoice, 6},
    {criteria::BathsSlot, IndexField::Baths, Comparison::AtLeast,
     &criteria::SearchCriteria::BathsChoice, 7},
    {criteria::SquareFeetLowSlot, IndexField::SquareFeet, Comparison::InRange, nullptr, 8},
    {criteria::GarageSlot, IndexField::GarageSize, Comparison::AtLeast,
     &criteria::SearchCriteria::GarageChoice, 9},
    {criteria::LotSizeSlot, IndexField::LotSize, Comparison::Equal,
     &criteria::SearchCriteria::LotSizeChoice, 10},
    {criteria::LotDescriptionASlot, IndexField::LotDescriptionA, Comparison::Equal,
     &criteria::SearchCriteria::LotDescriptionAChoice, 11},
    {criteria::LotDescriptionBSlot, IndexField::LotDescriptionB, Comparison::Equal,
     &criteria::SearchCriteria::LotDescriptionBChoice, 12},
    {criteria::HeatSlot, IndexField::HeatType, Comparison::Equal,
     &criteria::SearchCriteria::HeatChoice, 13},
}};

// One rule of a search with its values taken from the criteria: a record meets it when
// low <= field <= high. Every field and bound is exact as a double, and a baths value that is
// not a number meets nothing.
struct ActiveRule {
    int slot;
    IndexField field;
    double low;
    double high;
    int countRow;
};

struct ActiveRules {
    std::array<ActiveRule, MatchRuleCount> rules;
    int count = 0;
};

// The rules of the items whose active flag is "Y", in table order, with their bounds and stored
// codes (choice - 1) taken once.
ActiveRules ActivateRules(const criteria::SearchCriteria& criteria);

inline double FieldValue(const database::IndexRecord& record, IndexField field) {
    switch (field) {
        case IndexField::Price:
            return record.price;
        case IndexField::Area:
            return record.area;
        case IndexField::Bedrooms:
            return record.bedrooms;
        case IndexField::Baths:
            return record.baths;
        case IndexField::SquareFeet:
            return record.squareFeet;
        case IndexField::GarageSize:
            return record.garageSize;
        case IndexField::LotSize:
            return record.lotSize;
        case IndexField::LotDescriptionA:
            return record.lotDescriptionA;
        case IndexField::LotDescriptionB:
            return record.lotDescriptionB;
        case IndexField::HeatType:
            return record.heatType;
    }
    return 0;
}

inline bool Meets(const ActiveRule& rule, const database::IndexRecord& record) {
    const double value = FieldValue(record, rule.field);
    return rule.low <= value && value <= rule.high;
}

// Tests one record against every active rule, counting each rule it meets in `counts` (every
// rule is tested, also after one has failed); true when it meets them all.
inline bool CountMatches(const ActiveRules& active, const database::IndexRecord& record,
                         std::array<std::int16_t, MatchCountSlots + 1>& counts) {
    bool all = true;
    for (int i = 0; i < active.count; ++i) {
        const ActiveRule& rule = active.rules[i];
        if (Meets(rule, record)) {
            ++counts[rule.slot];
        } else {
            all = false;
        }
    }
    return all;
}

}  // namespace search
