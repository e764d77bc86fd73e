// The main screen redrawn whole: status panel and menu box row by row, the current item
// highlighted, the command letters of the panel marked.
#include <string>

#include "criteria/main_menu.h"
#include "criteria/search_items.h"
#include "screen/screen.h"

namespace criteria {
namespace {

// Where a search item's direct key stands on its panel row, between the parentheses.
constexpr int DirectKeyColumn = 4;

void MarkCommandLetters() {
    screen::WriteAt(2, 2, "*", screen::Role::Title);
    screen::WriteAt(2, 26, "T", screen::Role::Title);
    for (const SearchItemRow& item : SearchItems) {
        screen::WriteAt(ItemRow(item.item), DirectKeyColumn, std::string(1, item.directKey),
                        screen::Role::Title);
    }
}

}  // namespace

void RedrawMainScreen() {
    for (int row = 1; row <= 15; ++row) screen::WriteAt(row, 1, MainScreenLine(row));
    const MainMenuItem& item = MainMenuItems[State.currentMainItem];
    screen::WriteAt(item.row, item.column, item.label, screen::Role::Select);
    screen::WriteAt(item.row, MarkerColumn(State.currentMainItem), "->", screen::Role::Title);
    MarkCommandLetters();
}

}  // namespace criteria
