// The view menu: the way from the main menu to the homes found by the last search, with the
// short list and the long view behind it; on the way back the main screen is put back whole.
#pragma once

#include <array>
#include <string>

namespace viewer {

inline constexpr int ViewBoxLineCount = 9;

// The boxed menu of rows 1 to 9 (entry 0 unused), 80 characters each.
extern const std::array<std::string, ViewBoxLineCount + 1> ViewBoxLines;

void ShowViewMenu();

// The view box at rows 1 to 9 in the Select colour, then Normal; the viewers use it on their way
// back to the menu.
void DrawViewBox();

}  // namespace viewer
