// The lines of the program's boxes in code page 437 box characters: a framed row, and the
// top rows of a box with a title tab (as the main menu, the search progress and the view box).
#pragma once

#include <string>
#include <string_view>

namespace screen {

// "│" + inside + "│".
std::string BoxRow(std::string_view inside);

// The three top rows of a box with a tab in its top edge holding the title: `left` columns, the
// tab as wide as `title`, `right` columns, all between the box's two sides.
std::string TabbedBoxTop(int left, std::string_view title, int right);
std::string TabbedBoxTitle(int left, std::string_view title, int right);
std::string TabbedBoxUnderTitle(int left, std::string_view title, int right);

// "└", `inner` times "─", "┘".
std::string BoxBottom(int inner);

}  // namespace screen
