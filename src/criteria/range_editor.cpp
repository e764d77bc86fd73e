// Placeholder until the range editors land.
#include "criteria/range_editor.h"

namespace criteria {

void RunPriceEditor() {}
void RunSquareFeetEditor() {}
void EditorPrompt() {}

}  // namespace criteria
