// The two range editors, price and square feet: one editor driven by the item's table of the
// values in which they differ. Each borrows the main menu box for its own eight commands.
#pragma once

#include "criteria/search_items.h"

namespace criteria {

// The editor of a range item (one whose row of SearchItems has a range table).
void RunRangeEditor(SearchItem item);
void RunPriceEditor();
void RunSquareFeetEditor();
// The prompt line of row 23 shared by both range editors.
void EditorPrompt();

}  // namespace criteria
