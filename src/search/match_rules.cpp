// Taking a search's rules from the criteria: which items are active, their bounds and codes.
#include "search/match_rules.h"

#include <limits>

namespace search {
namespace {

// Baths is read as a real and compared with its lower bound only.
static_assert(MatchRules[3].field == IndexField::Baths &&
              MatchRules[3].comparison == Comparison::AtLeast);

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
        active.rules[static_cast<std::size_t>(active.count++)] = ActiveRule{
            rule.slot, rule.field, bounds.low, bounds.high, database::IndexOffset(rule.field)};
    }
    return active;
}

}  // namespace search
