// The match rules over small fixture indexes: each item's comparison with its own field, bounds
// included, and per-item counts next to the count of homes meeting every item.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "scan_fixture.h"
#include "search/search.h"

namespace searchtest {
namespace {

using criteria::SearchCriteria;

// Builds a record from positional values. Most parameters are 16-bit integers, so two swapped
// arguments still compile; keep to the declared order. All four financing fields get the same 6,
// since no rule case looks at them.
IndexRecord Home(std::int32_t price, std::int16_t area, std::int16_t bedrooms, float baths,
                 std::int16_t squareFeet, std::int16_t garage, std::int16_t lotSize,
                 std::int16_t lotA, std::int16_t lotB, std::int16_t heat) {
    IndexRecord home;
    home.price = price;
    home.area = area;
    home.bedrooms = bedrooms;
    home.baths = baths;
    home.squareFeet = squareFeet;
    home.garageSize = garage;
    home.lotSize = lotSize;
    home.lotDescriptionA = lotA;
    home.lotDescriptionB = lotB;
    home.heatType = heat;
    home.financing1 = home.financing2 = home.financing3 = home.financing4 = 6;
    return home;
}

// Records 2 to 7. Lot description codes: 2 "Corner", 13 "View".
std::vector<IndexRecord> FixtureHomes() {
    // NaN fails every ordered comparison, so record 7 must stay out of every baths result.
    const float notANumber = std::numeric_limits<float>::quiet_NaN();
    // The first home is record 2, so a home's position in this list plus 2 is the number expected
    // in the match list. Adding or moving a home shifts the expected lists below. Values sit right
    // at the bounds under test: prices 99999 and 100000, 200000 and 200001; square feet 1199 and
    // 1200, 1500 and 1501.
    return {
        Home(99999, 5, 5, 2.5f, 1199, 1, 9, 2, 13, 2),            // record 2
        Home(100000, 6, 2, 0.5f, 1200, 2, 8, 13, 2, 1),           // record 3
        Home(150000, 4, 3, 6.0f, 1500, 4, 0, 0, 0, 8),            // record 4
        Home(200000, 5, 6, 3.0f, 1501, 0, 1, 15, 15, 0),          // record 5
        Home(200001, 17, 0, 1.0f, -5, 3, 9, 2, 0, 2),             // record 6
        Home(-1, -1, -3, notANumber, 32767, -1, -1, -1, -1, -1),  // record 7
    };
}

// One criterion set on its own. The slot is where its count appears, which for a range is the slot
// of the lower bound. The expected record numbers are in index order, because they are compared
// with the match list element by element.
struct RuleCase {
    const char* name;
    int slot;
    void (*set)();
    std::vector<int> expected;
};

// Turns a choice into a plain function without arguments, so the table can store it beside the
// captureless lambdas. The member, slot and entry are template arguments because a function
// pointer can't carry them as data.
template <std::int16_t SearchCriteria::*Choice, criteria::CriteriaSlot Slot, std::int16_t Entry>
void Choose() {
    SetChoice(Slot, Choice, Entry);
}

// A choice entry stands one above the value it is compared with: area entry 6 looks for code 5.
// Area, lot size, lot descriptions and heat must be equal, while bedrooms, baths and garage are
// minimums. Baths follow the entry and not the label: entry 4, labelled 2.0, needs 3, so record 2
// with 2.5 baths fails and records 4 and 5 with 6.0 and 3.0 pass.
const RuleCase RuleCases[] = {
    {"price range includes both bounds", 1, [] { SetPriceRange(100000, 200000); }, {3, 4, 5}},
    {"price range of one price", 1, [] { SetPriceRange(150000, 150000); }, {4}},
    {"price range upside down meets nothing", 1, [] { SetPriceRange(200000, 100000); }, {}},
    {"the widest price range meets every price",
     1,
     [] { SetPriceRange(-2147483647 - 1, 2147483647); },
     {2, 3, 4, 5, 6, 7}},
    {"the widest square feet range meets every size",
     6,
     [] { SetSquareFeetRange(-32768, 32767); },
     {2, 3, 4, 5, 6, 7}},
    {"square feet include both bounds", 6, [] { SetSquareFeetRange(1200, 1500); }, {3, 4}},
    {"square feet range upside down meets nothing", 6, [] { SetSquareFeetRange(1500, 1200); }, {}},
    {"area 142 is code 5", 3, Choose<&SearchCriteria::AreaChoice, criteria::AreaSlot, 6>, {2, 5}},
    {"area 141 is code 4", 3, Choose<&SearchCriteria::AreaChoice, criteria::AreaSlot, 5>, {4}},
    {"3 Bedroom: 5 and 6 meet it, 2 does not",
     4,
     Choose<&SearchCriteria::BedroomsChoice, criteria::BedroomsSlot, 4>,
     {2, 4, 5}},
    {"1 Bedroom",
     4,
     Choose<&SearchCriteria::BedroomsChoice, criteria::BedroomsSlot, 2>,
     {2, 3, 4, 5}},
    {"baths 1.0 needs 1",
     5,
     Choose<&SearchCriteria::BathsChoice, criteria::BathsSlot, 2>,
     {2, 4, 5, 6}},
    {"baths 1.5 needs 2: 2.5 meets it",
     5,
     Choose<&SearchCriteria::BathsChoice, criteria::BathsSlot, 3>,
     {2, 4, 5}},
    {"baths 2.0 needs 3: 2.5 does not meet it",
     5,
     Choose<&SearchCriteria::BathsChoice, criteria::BathsSlot, 4>,
     {4, 5}},
    {"baths 2.5 needs 4", 5, Choose<&SearchCriteria::BathsChoice, criteria::BathsSlot, 5>, {4}},
    {"baths 3.0 needs 5: 3.0 does not meet it",
     5,
     Choose<&SearchCriteria::BathsChoice, criteria::BathsSlot, 6>,
     {4}},
    {"baths 4.0 needs 6", 5, Choose<&SearchCriteria::BathsChoice, criteria::BathsSlot, 7>, {4}},
    {"2 Car or larger",
     8,
     Choose<&SearchCriteria::GarageChoice, criteria::GarageSlot, 3>,
     {3, 4, 6}},
    {"lot size 20AC+ is code 9",
     9,
     Choose<&SearchCriteria::LotSizeChoice, criteria::LotSizeSlot, 10>,
     {2, 6}},
    {"lot size 5000SF is code 1",
     9,
     Choose<&SearchCriteria::LotSizeChoice, criteria::LotSizeSlot, 2>,
     {5}},
    {"lot description A Corner",
     10,
     Choose<&SearchCriteria::LotDescriptionAChoice, criteria::LotDescriptionASlot, 3>,
     {2, 6}},
    {"lot description A View: not the View of field B",
     10,
     Choose<&SearchCriteria::LotDescriptionAChoice, criteria::LotDescriptionASlot, 14>,
     {3}},
    {"lot description B View",
     11,
     Choose<&SearchCriteria::LotDescriptionBChoice, criteria::LotDescriptionBSlot, 14>,
     {2}},
    {"lot description B Corner: not the Corner of field A",
     11,
     Choose<&SearchCriteria::LotDescriptionBChoice, criteria::LotDescriptionBSlot, 3>,
     {3}},
    {"heat Gas is code 2", 12, Choose<&SearchCriteria::HeatChoice, criteria::HeatSlot, 3>, {2, 6}},
    {"heat Elect is code 1", 12, Choose<&SearchCriteria::HeatChoice, criteria::HeatSlot, 2>, {3}},
};

class MatchRuleTest : public SearchTest {};

TEST_F(MatchRuleTest, EachItemComparesItsOwnFieldWithBoundsIncluded) {
    UseHomes(FixtureHomes());
    for (const RuleCase& rule : RuleCases) {
        SCOPED_TRACE(rule.name);
        // Criteria are shared state; without the reset, the previous rule's item would stay active
        // and narrow this result.
        criteria::ResetCriteria();
        rule.set();
        PipeKeyboard keyboard;
        search::ScanIndex();
        EXPECT_EQ(MatchListEntries(), rule.expected);
        // With a single active item, its own count, the all-items count and the length of the
        // match list must be the same number.
        EXPECT_EQ(search::State.matchCounts[rule.slot], static_cast<int>(rule.expected.size()));
        EXPECT_EQ(search::State.matchCounts[search::AllItemsEntry],
                  static_cast<int>(rule.expected.size()));
        // Inactive items must count nothing. This includes the upper-bound slot of a range, whose
        // homes are counted at the lower bound alone.
        for (int slot = 1; slot <= criteria::SlotCount; ++slot) {
            if (slot == rule.slot) continue;
            EXPECT_EQ(search::State.matchCounts[slot], 0) << "slot " << slot;
        }
        // Checked apart from the list, since a scan that stopped early could still have found
        // every expected record, such as record 4 alone.
        EXPECT_FALSE(search::State.scanAborted);
    }
}

// Several items set together. No expected numbers are stored here; the test works them out from
// the homes and the criteria.
struct ItemsCase {
    const char* name;
    void (*set)();
};

const ItemsCase ItemsCases[] = {
    {"price, bedrooms, garage",
     [] {
         SetPriceRange(200000, 600000);
         // Entry 4 asks for three or more bedrooms and the garage entry 3 for two or more cars, by
         // the same shift of one as in the rule table.
         SetChoice(criteria::BedroomsSlot, &SearchCriteria::BedroomsChoice, 4);
         SetChoice(criteria::GarageSlot, &SearchCriteria::GarageChoice, 3);
     }},
    {"area, baths, square feet",
     [] {
         SetChoice(criteria::AreaSlot, &SearchCriteria::AreaChoice, 8);
         SetChoice(criteria::BathsSlot, &SearchCriteria::BathsChoice, 4);
         SetSquareFeetRange(1000, 3000);
     }},
    {"lot descriptions A and B, heat",
     [] {
         // Entries 3 and 14 look for code 2 in field A and code 13 in field B, the pair that
         // record 2 of the small fixture holds.
         SetChoice(criteria::LotDescriptionASlot, &SearchCriteria::LotDescriptionAChoice, 3);
         SetChoice(criteria::LotDescriptionBSlot, &SearchCriteria::LotDescriptionBChoice, 14);
         SetChoice(criteria::HeatSlot, &SearchCriteria::HeatChoice, 3);
     }},
    {"every item",
     [] {
         // Ten items at once, financing left out. Both lot descriptions use entry 9, so a home
         // meets the two only when each of its fields holds the same code.
         SetPriceRange(5000, 9950000);
         SetChoice(criteria::AreaSlot, &SearchCriteria::AreaChoice, 4);
         SetChoice(criteria::BedroomsSlot, &SearchCriteria::BedroomsChoice, 2);
         SetChoice(criteria::BathsSlot, &SearchCriteria::BathsChoice, 2);
         SetSquareFeetRange(100, 12900);
         SetChoice(criteria::GarageSlot, &SearchCriteria::GarageChoice, 1 + 1);
         SetChoice(criteria::LotSizeSlot, &SearchCriteria::LotSizeChoice, 5);
         SetChoice(criteria::LotDescriptionASlot, &SearchCriteria::LotDescriptionAChoice, 9);
         SetChoice(criteria::LotDescriptionBSlot, &SearchCriteria::LotDescriptionBChoice, 9);
         SetChoice(criteria::HeatSlot, &SearchCriteria::HeatChoice, 6);
     }},
};

TEST_F(MatchRuleTest, EveryActiveItemIsCountedOnItsOwnAndAllItemsAtMostTheSmallest) {
    const std::vector<IndexRecord> homes = VariedHomes(3000);
    UseHomes(homes);
    for (const ItemsCase& items : ItemsCases) {
        SCOPED_TRACE(items.name);
        criteria::ResetCriteria();
        items.set();
        // Must come after the items are set, because it reads the current criteria. Its counts
        // don't come from the scan, so the two can be held against each other.
        const ExpectedResult expected = CountIndependently(homes, criteria::State.criteria);
        PipeKeyboard keyboard;
        search::ScanIndex();
        // Starts at the largest int, so that the first active item's count replaces it.
        int smallest = std::numeric_limits<int>::max();
        for (int slot = 1; slot <= search::MatchCountSlots; ++slot) {
            EXPECT_EQ(search::State.matchCounts[slot], expected.counts[slot]) << "entry " << slot;
            // The upper-bound slots keep a count of zero even when their flags are set. Taking
            // them in would pull the smallest count down to 0 and fail the check below as soon as
            // one home met every item.
            if (slot != search::AllItemsEntry && criteria::State.criteria.ActiveFlags[slot] &&
                slot != criteria::PriceHighSlot && slot != criteria::SquareFeetHighSlot) {
                smallest = std::min<int>(smallest, search::State.matchCounts[slot]);
            }
        }
        // A home meeting every item is also counted under each one, so the all-items count can't
        // exceed the smallest of them.
        EXPECT_LE(search::State.matchCounts[search::AllItemsEntry], smallest);
        EXPECT_EQ(MatchListEntries(), expected.matchingAll);
    }
}

TEST_F(MatchRuleTest, TheUpperBoundsAndFinancingAreNeverCounted) {
    const std::vector<IndexRecord> homes = VariedHomes(200);
    UseHomes(homes);
    SetPriceRange(5000, 9950000);
    SetSquareFeetRange(100, 12900);
    // The flag is set directly, so a zero count below shows that the scan passes over financing
    // even when it is marked active.
    criteria::State.criteria.ActiveFlags[criteria::FinancingSlot] = true;  // no screen sets it
    PipeKeyboard keyboard;
    search::ScanIndex();
    // All 200 homes lie within the price range. This full count shows that the scan did run over
    // them, so the zeros that follow mean slots left out, not a scan that counted nothing.
    EXPECT_EQ(search::State.matchCounts[criteria::PriceLowSlot], 200);
    EXPECT_EQ(search::State.matchCounts[criteria::PriceHighSlot], 0);
    EXPECT_EQ(search::State.matchCounts[criteria::SquareFeetHighSlot], 0);
    EXPECT_EQ(search::State.matchCounts[criteria::FinancingSlot], 0);
}

}  // namespace
}  // namespace searchtest
