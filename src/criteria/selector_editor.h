// The selector editor: one editor for the eight list items, each laid out by the constant
// SelectorLayout of its row of SearchItems, working in rows 16 to 23 below the status panel.
#pragma once

#include "criteria/search_items.h"

namespace criteria {

// The editor of a list item (one whose row of SearchItems has a selector layout).
void RunSelectorEditor(SearchItem item);

}  // namespace criteria
