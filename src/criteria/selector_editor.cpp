// Placeholder until the selector editor lands.
#include "criteria/selector_editor.h"

namespace criteria {

void RunSelectorEditor(SelectorItem) {}

}  // namespace criteria
