// The search items of the open database: 13 slots with their active flags and shown values, the
// two ranges and one choice per list item; reset on opening a database, cleared on leaving it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace criteria {

inline constexpr int SlotCount = 13;

// CriteriaSlot numbers.
enum CriteriaSlot : int {
    PriceLowSlot = 1,
    PriceHighSlot = 2,
    AreaSlot = 3,
    BedroomsSlot = 4,
    BathsSlot = 5,
    SquareFeetLowSlot = 6,
    SquareFeetHighSlot = 7,
    GarageSlot = 8,
    LotSizeSlot = 9,
    LotDescriptionASlot = 10,
    LotDescriptionBSlot = 11,
    HeatSlot = 12,
    FinancingSlot = 13,
};

struct SearchCriteria {
    std::array<std::string, SlotCount + 1> ActiveFlags;  // "Y" or "N", 1 to 13
    std::array<std::string, SlotCount + 1> ShownValues;  // 1 to 13
    std::int32_t PriceMin = 0;
    std::int32_t PriceMax = 0;
    std::int16_t SquareFeetMin = 0;
    std::int16_t SquareFeetMax = 0;
    std::int16_t AreaChoice = 1;
    std::int16_t BedroomsChoice = 1;
    std::int16_t BathsChoice = 1;
    std::int16_t GarageChoice = 1;
    std::int16_t LotSizeChoice = 1;
    std::int16_t LotDescriptionAChoice = 1;
    std::int16_t LotDescriptionBChoice = 1;
    std::int16_t HeatChoice = 1;
    std::int16_t FinancingChoice = 1;
};

inline SearchCriteria Criteria;

// Every item not used, without touching the screen or the match list.
void ResetCriteria();
// Every item not used, the match list emptied, and the status panel's value fields repainted.
void ClearAllItems();
// "Clear All Items": asks first.
void ConfirmClearAll();
bool AnyItemActive();

}  // namespace criteria
