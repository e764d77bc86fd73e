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

void UnmarkCurrent(MarkerBlanks blanks) {
    const MainMenuItem& item = MainMenuItems[State.currentMainItem];
    screen::WriteAt(item.row, item.column, item.label, screen::Role::Normal);
    screen::WriteAt(
        item.row, MarkerColumn(State.currentMainItem), "  ",
        blanks == MarkerBlanks::InTitleColour ? screen::Role::Title : screen::Role::Normal);
}

void MarkCurrent() {
    const MainMenuItem& item = MainMenuItems[State.currentMainItem];
    screen::WriteAt(item.row, item.column, item.label, screen::Role::Select);
    screen::WriteAt(item.row, MarkerColumn(State.currentMainItem), "->", screen::Role::Title);
}

// The editors started by the search items (direct keys "1" to "9" and "H").
void RunItemEditor(int item) {
    switch (item) {
        case PriceRangeItem:
            RunPriceEditor();
            break;
        case CityItem:
            RunSelectorEditor(SelectorItem::AreaOfCity);
            break;
        case BedroomsItem:
            RunSelectorEditor(SelectorItem::Bedrooms);
            break;
        case BathsItem:
            RunSelectorEditor(SelectorItem::Baths);
            break;
        case SquareFeetItem:
            RunSquareFeetEditor();
            break;
        case GarageSizeItem:
            RunSelectorEditor(SelectorItem::GarageSize);
            break;
        case LotSizeItem:
            RunSelectorEditor(SelectorItem::LotSize);
            break;
        case LotDescriptionAItem:
            RunSelectorEditor(SelectorItem::LotDescriptionA);
            break;
        case LotDescriptionBItem:
            RunSelectorEditor(SelectorItem::LotDescriptionB);
            break;
        case HeatingSystemItem:
            RunSelectorEditor(SelectorItem::HeatType);
            break;
        default:
            break;
    }
}

struct DirectKey {
    char key;  // a digit, or an upper-case letter that matches in either case
    MainItem item;
};

constexpr DirectKey DirectKeys[] = {
    {'1', PriceRangeItem},      {'2', CityItem},
    {'3', BedroomsItem},        {'4', BathsItem},
    {'5', SquareFeetItem},      {'6', GarageSizeItem},
    {'7', LotSizeItem},         {'8', LotDescriptionAItem},
    {'9', LotDescriptionBItem}, {'H', HeatingSystemItem},
};

// The item whose direct key this is, or 0.
int DirectKeyItem(screen::Key key) {
    for (const DirectKey& entry : DirectKeys) {
        const bool letter = entry.key >= 'A' && entry.key <= 'Z';
        if (letter ? key.IsLetter(entry.key) : key == screen::Key::Char(entry.key))
            return entry.item;
    }
    return 0;
}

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
        case ReservedItem:
            break;
        case ClearAllItem:
            ConfirmClearAll();
            break;
        default:
            RunItemEditor(State.currentMainItem);
            break;
    }
    MainMenuPrompt();
    screen::WriteAt(MainMenuItems[State.currentMainItem].row, MarkerColumn(State.currentMainItem),
                    "->", screen::Role::Title);
}

}  // namespace

const std::array<MainMenuItem, MainMenuItemCount + 1> MainMenuItems{{
    {"", 0, 0},
    {"Search Database For Matches  ", 4, 51},
    {"View Homes Found By Search   ", 5, 51},
    {"Helpful Hints                ", 6, 51},
    {"Quit To Pick Database Menu   ", 7, 51},
    {"Price Range  ", 9, 51},
    {"City         ", 10, 51},
    {"Bedrooms     ", 11, 51},
    {"# Of Baths   ", 12, 51},
    {"Square Feet  ", 13, 51},
    {"Garage Size  ", 14, 51},
    {"Lot Size       ", 9, 65},
    {"Lot Descript A ", 10, 65},
    {"Lot Descript B ", 11, 65},
    {"Heating System ", 12, 65},
    {"RESERVED       ", 13, 65},
    {"Clear All Items", 14, 65},
}};

constexpr std::string_view MainMenuTitle = "  Main Menu  ";
constexpr std::string_view ItemsHeading = "    (Items To Search On)     ";
constexpr int MenuBoxInside = MenuBoxWidth - 2;

namespace {

// Row `row` of the box's inside: the labels of the items on it at their columns, or the
// heading over the search items.
std::string MenuBoxInsideRow(int row) {
    if (row == MainMenuItems[PriceRangeItem].row - 1) return std::string(ItemsHeading);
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

const std::array<std::string, 16> MenuBoxLines = BuildMenuBoxLines();

std::string MainScreenLine(int row) { return StatusPanelLines[row] + "  " + MenuBoxLines[row]; }

int MarkerColumn(int item) { return MainMenuItems[item].column - (item <= GarageSizeItem ? 3 : 2); }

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
    } else if (const int item = DirectKeyItem(key)) {
        RunItemEditor(item);
        MainMenuPrompt();
    } else if (key.IsLetter('F')) {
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

void RestoreMenuBox() {
    for (int row = 1; row <= 15; ++row) screen::WriteAt(row, MenuBoxColumn, MenuBoxLines[row]);
    const MainMenuItem& item = MainMenuItems[State.currentMainItem];
    screen::WriteAt(item.row, item.column, item.label, screen::Role::Select);
    screen::HideCursorAt(screen::PromptRow, 1);
}

void MainMenuPrompt() {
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
