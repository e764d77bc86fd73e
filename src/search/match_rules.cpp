// Taking a search's rules from the criteria: which items are active, their bounds and codes.
#include "search/match_rules.h"

#include <limits>

namespace search {
namespace {

// Baths is read as a real and compared with its lower bound only (the matcher's words are held
// to the rules in search/record_matcher.h).
constexpr bool BathsComparedWithALowerBound() {
    for (const MatchRule& rule : MatchRules) {
        if (rule.field == IndexField::Baths && rule.comparison != Comparison::AtLeast) return false;
    }
    return true;
}

static_assert(BathsComparedWithALowerBound());

struct Bounds {
    std::int32_t low;
    std::int32_t high;
};

Bounds RuleBounds(const MatchRule& rule, const criteria::SearchCriteria& criteria) {
    const criteria::SearchItemRow& item = criteria::RowOf(rule.item);
    if (rule.comparison == Comparison::InRange) {
        const criteria::Range range = item.editor.range->read(criteria);
        return {range.min, range.max};
    }
    const std::int32_t code = criteria.*item.choice - 1;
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
