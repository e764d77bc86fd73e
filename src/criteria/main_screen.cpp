// The main screen redrawn whole: status panel and menu box row by row, the current item
// highlighted, the command letters of the panel marked.
#include <array>

#include "criteria/main_menu.h"
#include "screen/screen.h"

namespace criteria {
namespace {

struct CommandLetter {
    int row;
    int column;
    const char* letter;
};

constexpr std::array<CommandLetter, 13> PanelCommandLetters{{
    {2, 2, "*"},
    {2, 26, "T"},
    {4, 4, "1"},
    {5, 4, "2"},
    {6, 4, "3"},
    {7, 4, "4"},
    {8, 4, "5"},
    {9, 4, "6"},
    {10, 4, "7"},
    {11, 4, "8"},
    {12, 4, "9"},
    {13, 4, "H"},
    {14, 4, "F"},
}};

}  // namespace

void RedrawMainScreen() {
    for (int row = 1; row <= 15; ++row) screen::WriteAt(row, 1, MainScreenLine(row));
    const MainMenuItem& item = MainMenuItems[State.currentMainItem];
    screen::WriteAt(item.row, item.column, item.label, screen::Role::Select);
    screen::WriteAt(item.row, MarkerColumn(State.currentMainItem), "->", screen::Role::Title);
    for (const CommandLetter& letter : PanelCommandLetters) {
        screen::WriteAt(letter.row, letter.column, letter.letter, screen::Role::Title);
    }
}

}  // namespace criteria
