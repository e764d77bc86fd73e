// The two range editors, price and square feet: one editor driven by a table of the values in
// which they differ. Each borrows the main menu box for its own eight commands.
#pragma once

namespace criteria {

void RunPriceEditor();
void RunSquareFeetEditor();
// The prompt line of row 23 shared by both range editors.
void EditorPrompt();

}  // namespace criteria
