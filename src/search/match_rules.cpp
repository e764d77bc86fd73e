// Taking a search's rules from the criteria: which items are active, their bounds and codes.
#include "search/match_rules.h"

#include <limits>

namespace search {
namespace {

struct Bounds {
    double low;
    double high;
};

Bounds RangeBounds(criteria::CriteriaSlot slot, const criteria::SearchCriteria& criteria) {
    if (slot == criteria::PriceLowSlot)
        return {double(criteria.PriceMin), double(criteria.PriceMax)};
    return {double(criteria.SquareFeetMin), double(criteria.SquareFeetMax)};
}

Bounds RuleBounds(const MatchRule& rule, const criteria::SearchCriteria& criteria) {
    if (rule.comparison == Comparison::InRange) return RangeBounds(rule.slot, criteria);
    const double code = criteria.*rule.choice - 1;
    if (rule.comparison == Comparison::Equal) return {code, code};
    return {code, std::numeric_limits<double>::infinity()};
}

}  // namespace

ActiveRules ActivateRules(const criteria::SearchCriteria& criteria) {
    ActiveRules active;
    for (const MatchRule& rule : MatchRules) {
        if (criteria.ActiveFlags[rule.slot] != "Y") continue;
        const Bounds bounds = RuleBounds(rule, criteria);
        active.rules[active.count++] =
            ActiveRule{rule.slot, rule.field, bounds.low, bounds.high, rule.countRow};
    }
    return active;
}

}  // namespace search
