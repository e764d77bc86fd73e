// The search items of the open database: 13 slots with their active flags and shown values, the
// two ranges and one choice per list item; reset on opening a database, cleared on leaving it.
#pragma once

#include "criteria/search_items.h"
#include "criteria/state.h"

namespace criteria {

// Every item not used, without touching the screen or the match list.
void ResetCriteria();
// Every item not used, the match list emptied, and the status panel's value fields repainted.
void ClearAllItems();
// "Clear All Items": asks first.
void ConfirmClearAll();
bool AnyItemActive();

}  // namespace criteria
