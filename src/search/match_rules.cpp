// Taking a search's rules from the criteria: which items are active, their bounds and codes.
#include "search/match_rules.h"

#include <limits>

namespace search {
namespace {

// Baths is read as a real and compared with its lower bound only.
static_assert(MatchRules[3].field == IndexField::Baths &&
              MatchRules[3].comparison == Comparison::AtLeast);

// Where each field stands in the index record.
constexpr int FieldOffset(IndexField field) {
    switch (field) {
        case IndexField::Price:
            return database::IndexPriceOffset;
        case IndexField::Area:
            return database::IndexAreaOffset;
        case IndexField::Bedrooms:
            return database::IndexBedroomsOffset;
        case IndexField::Baths:
            return database::IndexBathsOffset;
        case IndexField::SquareFeet:
            return database::IndexSquareFeetOffset;
        case IndexField::GarageSize:
            return database::IndexGarageSizeOffset;
        case IndexField::LotSize:
            return database::IndexLotSizeOffset;
        case IndexField::LotDescriptionA:
            return database::IndexLotDescriptionAOffset;
        case IndexField::LotDescriptionB:
            return database::IndexLotDescriptionBOffset;
        case IndexField::HeatType:
            return database::IndexHeatTypeOffset;
    }
    return 0;
}

struct Bounds {
    std::int32_t low;
    std::int32_t high;
};

Bounds RangeBounds(criteria::CriteriaSlot slot, const criteria::SearchCriteria& criteria) {
    if (slot == criteria::PriceLowSlot) return {criteria.PriceMin, criteria.PriceMax};
    return {criteria.SquareFeetMin, criteria.SquareFeetMax};
}

Bounds RuleBounds(const MatchRule& rule, const criteria::SearchCriteria& criteria) {
    if (rule.comparison == Comparison::InRange) return RangeBounds(rule.slot, criteria);
    const std::int32_t code = criteria.*rule.choice - 1;
    if (rule.comparison == Comparison::Equal) return {code, code};
    return {code, std::numeric_limits<std::int32_t>::max()};
}

}  // namespace

ActiveRules ActivateRules(const criteria::SearchCriteria& criteria) {
    ActiveRules active;
    for (const MatchRule& rule : MatchRules) {
        if (!criteria.ActiveFlags[rule.slot]) continue;
        const Bounds bounds = RuleBounds(rule, criteria);
        active.rules[static_cast<std::size_t>(active.count++)] =
            ActiveRule{rule.slot, rule.field, bounds.low, bounds.high, FieldOffset(rule.field)};
    }
    return active;
}

}  // namespace search
