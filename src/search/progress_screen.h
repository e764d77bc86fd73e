// The search progress screen: the "Search Progress" box over the main menu box, the lines below
// it, the counts the scan writes there, and the screen's two endings and the no-item notice.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "criteria/state.h"

namespace search {

inline constexpr int ProgressBoxColumn = 50;
inline constexpr int CountColumn = 74;
inline constexpr int AllItemsRow = 16;
inline constexpr int ExaminedRow = 18;

// The row of the box on which an item's count stands, beside its line of ProgressBoxLines.
struct CountPlace {
    criteria::CriteriaSlot slot;
    int row;
};

inline constexpr std::array<CountPlace, 11> CountPlaces{{
    {criteria::PriceLowSlot, 4},
    {criteria::AreaSlot, 5},
    {criteria::BedroomsSlot, 6},
    {criteria::BathsSlot, 7},
    {criteria::SquareFeetLowSlot, 8},
    {criteria::GarageSlot, 9},
    {criteria::LotSizeSlot, 10},
    {criteria::LotDescriptionASlot, 11},
    {criteria::LotDescriptionBSlot, 12},
    {criteria::HeatSlot, 13},
    {criteria::FinancingSlot, 14},
}};

// The count row of the item in `slot`; 0 for a slot without a count of its own.
constexpr int CountRow(int slot) {
    for (const CountPlace& place : CountPlaces)
        if (place.slot == slot) return place.row;
    return 0;
}

// Rows 1 to 15 of the box (entry 0 unused), 31 characters each.
extern const std::array<std::string, 16> ProgressBoxLines;

// A count in the number form: a blank (the sign position), the digits and a blank.
std::string CountText(std::int32_t count);
// Writes a count at column 74 of `row`, in the current colour. Inside the box the trailing
// blank is left off where it would fall on the box's right edge (counts of five digits).
void WriteCount(int row, std::int32_t count);

void ShowSearchProgress();
void ShowSearchComplete();
void ShowSearchAborted();
void ShowNoItemNotice();

}  // namespace search
