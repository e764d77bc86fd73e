// The search progress screen: the "Search Progress" box over the main menu box, the lines below
// it, the counts the scan writes there, and the screen's two endings and the no-item notice.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "criteria/search_items.h"

namespace search {

inline constexpr int ProgressBoxColumn = 50;
inline constexpr int CountColumn = 74;
inline constexpr int AllItemsRow = 16;
inline constexpr int ExaminedRow = 18;

// The count row of the item in each slot, beside its line of ProgressBoxLines and its row of the
// status panel; 0 for a slot without a count of its own (a range's upper bound).
inline constexpr std::array<int, criteria::SlotCount + 1> CountRows = [] {
    std::array<int, criteria::SlotCount + 1> rows{};
    for (const criteria::SearchItemRow& item : criteria::SearchItems)
        rows[static_cast<std::size_t>(criteria::SlotOf(item.item))] = criteria::ItemRow(item.item);
    return rows;
}();

constexpr int CountRow(int slot) { return CountRows[static_cast<std::size_t>(slot)]; }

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
