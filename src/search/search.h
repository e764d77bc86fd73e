// The search: scanning the open index file against the active items, counting item by item,
// with the progress screen.
#pragma once

namespace search {

void RunSearch();

}  // namespace search
