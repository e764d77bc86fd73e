// The main menu of one open database: the box of 16 commands beside the status panel, its
// highlight and marker, direct keys for the editors, and leaving back to the database menu.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "criteria/search_items.h"
#include "criteria/state.h"

namespace criteria {

inline constexpr int MenuBoxColumn = 50;
inline constexpr int MenuBoxWidth = 31;

// The search items follow the four commands at the top, in table order; "Clear All Items" ends
// the menu.
constexpr int MenuItemOf(SearchItem item) { return FirstSearchMenuItem + IndexOf(item); }
inline constexpr int ClearAllItem = FirstSearchMenuItem + SearchItemCount;
inline constexpr int MainMenuItemCount = ClearAllItem;
static_assert(MainMenuItemCount == 16, "the main menu box has room for 16 commands");

struct MainMenuItem {
    std::string_view label;  // trailing blanks are part of the highlight
    int row;
    int column;
};

// Items 1 to 16 (entry 0 unused).
extern const std::array<MainMenuItem, MainMenuItemCount + 1> MainMenuItems;
// Rows 1 to 15 of the menu box, 31 characters each.
extern const std::array<std::string, 16> MenuBoxLines;

// Row r (1 to 15) of the main screen: status panel, two blanks, menu box.
std::string MainScreenLine(int row);
// Column of the "->" marker of an item.
int MarkerColumn(int item);

// The whole main screen with the current main menu item highlighted.
void RedrawMainScreen();

void RunMainMenu();
void RestoreMenuBox();
void MainMenuPrompt();
void ShowMenuTypo();

}  // namespace criteria
