// The selector editor: one editor for the eight list items, each laid out by a constant
// SelectorLayout record, working in rows 16 to 23 below the status panel.
#pragma once

namespace criteria {

enum class SelectorItem {
    AreaOfCity,
    Bedrooms,
    Baths,
    GarageSize,
    LotSize,
    LotDescriptionA,
    LotDescriptionB,
    HeatType,
};

void RunSelectorEditor(SelectorItem item);

}  // namespace criteria
