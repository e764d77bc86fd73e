// The main menu of one open database: the box of 16 commands beside the status panel, its
// highlight and marker, direct keys for the editors, and leaving back to the database menu.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace criteria {

inline constexpr int MainMenuItemCount = 16;
inline constexpr int MenuBoxColumn = 50;
inline constexpr int MenuBoxWidth = 31;

struct MainMenuItem {
    std::string_view label;  // trailing blanks are part of the highlight
    int row;
    int column;
};

// Items 1 to 16 (entry 0 unused).
extern const std::array<MainMenuItem, MainMenuItemCount + 1> MainMenuItems;
// Rows 1 to 15 of the menu box, 31 characters each.
extern const std::array<std::string, 16> MenuBoxLines;

// The commands of items 1 and 2, carried out by the search and the viewers and handed in at
// start-up; with them the forgetting of the homes found, when every item is cleared. A command
// not handed in does nothing.
struct MainMenuCommands {
    void (*searchDatabase)() = nullptr;
    void (*viewHomesFound)() = nullptr;
    void (*forgetHomesFound)() = nullptr;
};
inline MainMenuCommands Commands;

// The highlighted item, 1 to 16; set to 1 each time a database is opened.
inline std::int16_t CurrentMainItem = 1;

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
