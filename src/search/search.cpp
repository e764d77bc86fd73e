// Placeholder until the search lands.
#include "search/search.h"

namespace search {

void RunSearch() {}

}  // namespace search
