// The main menu as a table of items and a key loop over it.
#include "criteria/main_menu.h"

#include "criteria/range_editor.h"
#include "criteria/search_criteria.h"
#include "criteria/selector_editor.h"
#include "criteria/status_panel.h"
#include "database/listing_files.h"
#include "info/hints.h"
#include "screen/box_lines.h"
#include "screen/clock.h"
#include "screen/screen.h"

namespace criteria {
namespace {

// The typo message over the main screen and its editors takes rows 20 and 21.
constexpr int TypoRow = 20;

// The colour of the blanks that take the marker's place when the highlight leaves an item: a
// move down writes them in the title colour, a move up in the normal one.
enum class MarkerBlanks { Normal, InTitleColour };

// Works on the item State.currentMainItem still names, so it has to run before the index moves;
// MarkCurrent is its counterpart for the item arrived at. The two blanks cover exactly the two
// characters of "->".
void UnmarkCurrent(MarkerBlanks blanks) {
    const MainMenuItem& item = MainMenuItems[State.currentMainItem];
    screen::WriteAt(item.row, item.column, item.label, screen::Role::Normal);
    screen::WriteAt(
        item.row, MarkerColumn(State.currentMainItem), "  ",
        blanks == MarkerBlanks::InTitleColour ? screen::Role::Title : screen::Role::Normal);
}

// Expects State.currentMainItem to hold the new item already. Only the label gets the highlight
// colour; the arrow beside it is in the title colour.
void MarkCurrent() {
    const MainMenuItem& item = MainMenuItems[State.currentMainItem];
    screen::WriteAt(item.row, item.column, item.label, screen::Role::Select);
    screen::WriteAt(item.row, MarkerColumn(State.currentMainItem), "->", screen::Role::Title);
}

constexpr SearchItem SearchItemAt(int menuItem) {
    return static_cast<SearchItem>(menuItem - FirstSearchMenuItem);
}

// The editor of a search item, started by its menu item or its direct key; a reserved item has
// none.
void RunItemEditor(SearchItem item) {
    switch (RowOf(item).editor.kind) {
        case EditorKind::Range:
            RunRangeEditor(item);
            break;
        case EditorKind::Selector:
            RunSelectorEditor(item);
            break;
        case EditorKind::None:
            break;
    }
}

// The item whose direct key this is, or none. A digit matches itself, a letter either case.
const SearchItemRow* DirectKeyItem(screen::Key key) {
    for (const SearchItemRow& row : SearchItems) {
        const bool letter = row.directKey >= 'A' && row.directKey <= 'Z';
        if (letter ? key.IsLetter(row.directKey) : key == screen::Key::Char(row.directKey))
            return &row;
    }
    return nullptr;
}

// Shared by ESC, "B" and the quit item. Setting `done` does not stop anything at once: RunMainMenu
// tests it only after the handling of the current key has returned. The criteria are cleared here,
// so they do not carry over to the next database opened.
void Leave(bool& done) {
    screen::PlaceClock(screen::NamedScreen::Off);
    ClearAllItems();
    done = true;
    screen::UseRole(screen::Role::Normal);
    database::CloseListingFiles();
}

// ENTER: runs the current item's command.
void RunCurrentCommand(bool& done) {
    screen::WriteAt(MainMenuItems[State.currentMainItem].row, MarkerColumn(State.currentMainItem),
                    "  ");
    switch (State.currentMainItem) {
        case SearchDatabaseItem:
            if (State.commands.searchDatabase) State.commands.searchDatabase();
            break;
        case ViewHomesFoundItem:
            screen::PlaceClock(screen::NamedScreen::Off);
            if (State.commands.viewHomesFound) State.commands.viewHomesFound();
            screen::PlaceClock(screen::NamedScreen::Main);
            break;
        case HelpfulHintsItem:
            info::ShowHelpfulHints();
            break;
        case QuitToDatabaseMenuItem:
            Leave(done);
            break;
        case ClearAllItem:
            ConfirmClearAll();
            break;
        default:
            RunItemEditor(SearchItemAt(State.currentMainItem));
            break;
    }
    MainMenuPrompt();
    screen::WriteAt(MainMenuItems[State.currentMainItem].row, MarkerColumn(State.currentMainItem),
                    "->", screen::Role::Title);
}

// Where the labels of a column of the box start and where their marker stands: the left
// column's marker outside the box, between it and the status panel, the right column's inside.
struct MenuColumnPlace {
    int labelColumn;
    int markerColumn;
};

constexpr MenuColumnPlace LeftColumn{51, 48};
constexpr MenuColumnPlace RightColumn{65, 63};
constexpr int ItemsTopRow = 9;  // under the "(Items To Search On)" heading
constexpr int ItemsBottomRow = 14;

constexpr const MenuColumnPlace& PlaceOf(MenuColumn column) {
    return column == MenuColumn::Left ? LeftColumn : RightColumn;
}

// The four commands at the top of the left column, the search items in their columns one under
// another, and "Clear All Items" under the right column's items.
constexpr std::array<MainMenuItem, MainMenuItemCount + 1> BuildMainMenuItems() {
    std::array<MainMenuItem, MainMenuItemCount + 1> items{};
    items[SearchDatabaseItem] = {"Search Database For Matches  ", 4, LeftColumn.labelColumn};
    items[ViewHomesFoundItem] = {"View Homes Found By Search   ", 5, LeftColumn.labelColumn};
    items[HelpfulHintsItem] = {"Helpful Hints                ", 6, LeftColumn.labelColumn};
    items[QuitToDatabaseMenuItem] = {"Quit To Pick Database Menu   ", 7, LeftColumn.labelColumn};
    int leftRow = ItemsTopRow;
    int rightRow = ItemsTopRow;
    for (const SearchItemRow& row : SearchItems) {
        int& next = row.menuColumn == MenuColumn::Left ? leftRow : rightRow;
        items[MenuItemOf(row.item)] = {row.menuLabel, next++, PlaceOf(row.menuColumn).labelColumn};
    }
    items[ClearAllItem] = {"Clear All Items", rightRow, RightColumn.labelColumn};
    return items;
}

constexpr std::array<MainMenuItem, MainMenuItemCount + 1> BuiltMainMenuItems = BuildMainMenuItems();

// Every label within its column, every item on the box's rows of items.
constexpr bool MenuItemsFitTheBox() {
    for (int item = FirstSearchMenuItem; item <= MainMenuItemCount; ++item) {
        const MainMenuItem& entry = BuiltMainMenuItems[static_cast<std::size_t>(item)];
        const int end = entry.column == LeftColumn.labelColumn ? RightColumn.labelColumn
                                                               : MenuBoxColumn + MenuBoxWidth - 1;
        if (entry.column + static_cast<int>(entry.label.size()) > end) return false;
        if (entry.row < ItemsTopRow || entry.row > ItemsBottomRow) return false;
    }
    return true;
}

static_assert(MenuItemsFitTheBox(),
              "the search items and Clear All Items must fit the box's two columns, rows 9 to 14");

}  // namespace

const std::array<MainMenuItem, MainMenuItemCount + 1> MainMenuItems = BuiltMainMenuItems;

constexpr std::string_view MainMenuTitle = "  Main Menu  ";
constexpr std::string_view ItemsHeading = "    (Items To Search On)     ";
// The width between the two side borders. ItemsHeading is used as a whole inside row, so its
// length has to equal this.
constexpr int MenuBoxInside = MenuBoxWidth - 2;

namespace {

// Row `row` of the box's inside: the labels of the items on it at their columns, or the
// heading over the search items.
std::string MenuBoxInsideRow(int row) {
    if (row == ItemsTopRow - 1) return std::string(ItemsHeading);
    std::string inside(MenuBoxInside, ' ');
    for (int item = 1; item <= MainMenuItemCount; ++item) {
        const MainMenuItem& entry = MainMenuItems[item];
        if (entry.row == row) {
            inside.replace(static_cast<std::size_t>(entry.column - MenuBoxColumn - 1),
                           entry.label.size(), entry.label);
        }
    }
    return inside;
}

std::array<std::string, 16> BuildMenuBoxLines() {
    std::array<std::string, 16> lines;
    lines[1] = screen::TabbedBoxTop(7, MainMenuTitle, 7);
    lines[2] = screen::TabbedBoxTitle(7, MainMenuTitle, 7);
    lines[3] = screen::TabbedBoxUnderTitle(7, MainMenuTitle, 7);
    for (int row = 4; row <= 14; ++row) lines[row] = screen::BoxRow(MenuBoxInsideRow(row));
    lines[15] = screen::BoxBottom(MenuBoxInside);
    return lines;
}

}  // namespace

// Built during static initialisation from MainMenuItems, so it must stay below that table in this
// file: objects in one file are initialised in the order of their definitions.
const std::array<std::string, 16> MenuBoxLines = BuildMenuBoxLines();

// `row` is from 1 to 15, the rows the menu box has. The two blanks are the gap between the status
// panel and the box.
std::string MainScreenLine(int row) { return StatusPanelLines[row] + "  " + MenuBoxLines[row]; }

int MarkerColumn(int item) {
    const bool left =
        MainMenuItems[static_cast<std::size_t>(item)].column == LeftColumn.labelColumn;
    return left ? LeftColumn.markerColumn : RightColumn.markerColumn;
}

namespace {

// One key on the main menu: moving the highlight, a command, a direct key or the typo message.
void ActOnMenuKey(screen::Key key, bool& done) {
    if (key == screen::Key::Up || key.IsLetter('U')) {
        UnmarkCurrent(MarkerBlanks::Normal);
        State.currentMainItem =
            State.currentMainItem == SearchDatabaseItem ? ClearAllItem : State.currentMainItem - 1;
        MarkCurrent();
    } else if (key == screen::Key::Down || key.IsLetter('D')) {
        UnmarkCurrent(MarkerBlanks::InTitleColour);
        State.currentMainItem =
            State.currentMainItem == ClearAllItem ? SearchDatabaseItem : State.currentMainItem + 1;
        MarkCurrent();
    } else if (key == screen::Key::Enter) {
        RunCurrentCommand(done);
    } else if (key == screen::Key::Esc || key.IsLetter('B')) {
        Leave(done);
    } else if (key.IsLetter('T')) {
        screen::ToggleCommandSet();
        MainMenuPrompt();
    } else if (const SearchItemRow* item = DirectKeyItem(key)) {
        RunItemEditor(item->item);
        MainMenuPrompt();
    } else {
        ShowMenuTypo();
        MainMenuPrompt();
    }
}

}  // namespace

void RunMainMenu() {
    bool done = false;
    MainMenuPrompt();
    screen::PlaceClock(screen::NamedScreen::Main);
    while (!done) {
        ActOnMenuKey(screen::WaitForKey(), done);
    }
}

// The stored lines carry no highlight, so the current label is written over them afterwards. The
// "->" is not drawn here; RunCurrentCommand writes it when a command returns.
void RestoreMenuBox() {
    for (int row = 1; row <= 15; ++row) screen::WriteAt(row, MenuBoxColumn, MenuBoxLines[row]);
    const MainMenuItem& item = MainMenuItems[State.currentMainItem];
    screen::WriteAt(item.row, item.column, item.label, screen::Role::Select);
    screen::HideCursorAt(screen::PromptRow, 1);
}

void MainMenuPrompt() {
    // The wording follows the active command set, so the prompt has to be written again after "T"
    // switches it. The keys themselves work in either set.
    if (screen::State.activeCommandSet == screen::CommandSet::LetterSet) {
        screen::WritePrompt(
            screen::PromptRow, 1,
            "Press <U>p or <D>own to select command, {ENTER} to use or <B>ack to database "
            "menu");
        screen::HideCursorAt(screen::PromptRow, 1);
    } else {
        screen::WritePrompt(
            screen::PromptRow, 1,
            "      Press {\x18} {\x19} to select command, {ENTER} to use, or {ESC} for "
            "database menu      ");
    }
}

void ShowMenuTypo() { screen::ShowTypoMessage(TypoRow); }

}  // namespace criteria
