// The constant tables of the two range items, price and square feet: everything in which their
// editors differ apart from the item's slots and panel fields (its row of SearchItems).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "criteria/state.h"

namespace criteria {

// The two bounds of a range, whatever width the item stores them in.
struct Range {
    std::int32_t min;
    std::int32_t max;
};

struct RangeEditorTable {
    std::string_view boxTitle;              // 13 characters, row 2 of the box
    std::array<std::string_view, 8> items;  // labels of items 1 to 8, 25 characters each
    Range (*read)(const SearchCriteria&);
    void (*write)(SearchCriteria&, Range);
    std::int32_t smallStep;
    std::int32_t largeStep;
    std::int32_t smallStepLimit;           // a raise by the small step needs the bound below this
    std::int32_t largeStepLimit;           // a raise by the large step needs the bound below this
    std::int32_t minimumForRaisedMaximum;  // given to a minimum of 0 when the maximum is raised
    std::int32_t loweringFloor;            // lowering needs both bounds at least this
};

constexpr Range PriceBounds(const SearchCriteria& criteria) {
    return {criteria.PriceMin, criteria.PriceMax};
}

constexpr void SetPriceBounds(SearchCriteria& criteria, Range range) {
    criteria.PriceMin = range.min;
    criteria.PriceMax = range.max;
}

constexpr Range SquareFeetBounds(const SearchCriteria& criteria) {
    return {criteria.SquareFeetMin, criteria.SquareFeetMax};
}

constexpr void SetSquareFeetBounds(SearchCriteria& criteria, Range range) {
    criteria.SquareFeetMin = static_cast<std::int16_t>(range.min);
    criteria.SquareFeetMax = static_cast<std::int16_t>(range.max);
}

inline constexpr RangeEditorTable PriceEditor{
    .boxTitle = " Price Menu  ",
    .items = {"Now Setting Minimum Price", "Now Setting Maximum Price", "Increase Price By $5,000 ",
              "Increase Price By $25,000", "Decrease Price By $5,000 ", "Decrease Price By $25,000",
              "Clear Price From Search  ", "Go Back To Main Menu     "},
    .read = PriceBounds,
    .write = SetPriceBounds,
    .smallStep = 5000,
    .largeStep = 25000,
    .smallStepLimit = 9950000,
    .largeStepLimit = 9925000,
    .minimumForRaisedMaximum = 5000,
    .loweringFloor = 5000,
};

inline constexpr RangeEditorTable SquareFeetEditor{
    .boxTitle = " Square Feet ",
    .items = {"Now Setting Minimum SQFT ", "Now Setting Maximum SQFT ", "Increase SQFT By 100     ",
              "Increase SQFT By 1000    ", "Decrease SQFT By 100     ", "Decrease SQFT By 1000    ",
              "Clear SQFT From Search   ", "Go Back To Main Menu     "},
    .read = SquareFeetBounds,
    .write = SetSquareFeetBounds,
    .smallStep = 100,
    .largeStep = 1000,
    .smallStepLimit = 12000,
    .largeStepLimit = 12000,
    .minimumForRaisedMaximum = 100,
    .loweringFloor = 100,
};

}  // namespace criteria
