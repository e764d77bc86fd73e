// The price and square-feet editors: one eight-command editor over the main menu box, driven by
// a table of the values in which the two range items differ.
#include "criteria/range_editor.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "criteria/main_menu.h"
#include "criteria/search_criteria.h"
#include "criteria/status_panel.h"
#include "screen/box_lines.h"
#include "screen/screen.h"

namespace criteria {
namespace {

// The two bounds of a range, whatever width the item stores them in.
struct Range {
    std::int32_t min;
    std::int32_t max;
};

// Everything in which the price editor and the square-feet editor differ.
struct RangeEditorTable {
    std::string_view boxTitle;              // 13 characters, row 2 of the box
    std::array<std::string_view, 8> items;  // labels of items 1 to 8, 25 characters each
    Range (*read)();
    void (*write)(Range);
    int lowSlot;
    int highSlot;
    int panelRow;
    int lowColumn;
    int highColumn;
    int fieldWidth;
    std::int32_t smallStep;
    std::int32_t largeStep;
    std::int32_t smallStepLimit;           // a raise by the small step needs the bound below this
    std::int32_t largeStepLimit;           // a raise by the large step needs the bound below this
    std::int32_t minimumForRaisedMaximum;  // given to a minimum of 0 when the maximum is raised
    std::int32_t loweringFloor;            // lowering needs both bounds at least this
};

constexpr RangeEditorTable PriceEditor{
    .boxTitle = " Price Menu  ",
    .items = {"Now Setting Minimum Price", "Now Setting Maximum Price", "Increase Price By $5,000 ",
              "Increase Price By $25,000", "Decrease Price By $5,000 ", "Decrease Price By $25,000",
              "Clear Price From Search  ", "Go Back To Main Menu     "},
    .read =
        [] {
            return Range{State.criteria.PriceMin, State.criteria.PriceMax};
        },
    .write =
        [](Range range) {
            State.criteria.PriceMin = range.min;
            State.criteria.PriceMax = range.max;
        },
    .lowSlot = PriceLowSlot,
    .highSlot = PriceHighSlot,
    .panelRow = 4,
    .lowColumn = 25,
    .highColumn = 39,
    .fieldWidth = 7,
    .smallStep = 5000,
    .largeStep = 25000,
    .smallStepLimit = 9950000,
    .largeStepLimit = 9925000,
    .minimumForRaisedMaximum = 5000,
    .loweringFloor = 5000,
};

constexpr RangeEditorTable SquareFeetEditor{
    .boxTitle = " Square Feet ",
    .items = {"Now Setting Minimum SQFT ", "Now Setting Maximum SQFT ", "Increase SQFT By 100     ",
              "Increase SQFT By 1000    ", "Decrease SQFT By 100     ", "Decrease SQFT By 1000    ",
              "Clear SQFT From Search   ", "Go Back To Main Menu     "},
    .read =
        [] {
            return Range{State.criteria.SquareFeetMin, State.criteria.SquareFeetMax};
        },
    .write =
        [](Range range) {
            State.criteria.SquareFeetMin = static_cast<std::int16_t>(range.min);
            State.criteria.SquareFeetMax = static_cast<std::int16_t>(range.max);
        },
    .lowSlot = SquareFeetLowSlot,
    .highSlot = SquareFeetHighSlot,
    .panelRow = 8,
    .lowColumn = 24,
    .highColumn = 33,
    .fieldWidth = 5,
    .smallStep = 100,
    .largeStep = 1000,
    .smallStepLimit = 12000,
    .largeStepLimit = 12000,
    .minimumForRaisedMaximum = 100,
    .loweringFloor = 100,
};

// The editor's commands, by item number.
enum RangeCommand : int {
    SetMinimum = 1,
    SetMaximum,
    RaiseSmall,
    RaiseLarge,
    LowerSmall,
    LowerLarge,
    ClearRange,
    GoBack,
};

constexpr int ItemCount = 8;
constexpr int ItemColumn = 51;
constexpr int ItemMarkerColumn = 48;
constexpr int BoundMarkColumn = 77;  // "YES" or "---" on rows 4 and 5

constexpr int ItemRow(int item) { return item + 3; }

struct EditorState {
    const RangeEditorTable& table;
    bool settingMaximum = false;
    int item = 1;
    bool done = false;
};

// Rows 1 to 12 of the editor's box; its top and its closing line match the main menu box.
std::array<std::string, 13> BoxLines(const RangeEditorTable& table) {
    std::array<std::string, 13> lines;
    lines[1] = MenuBoxLines[1];
    lines[2] = screen::TabbedBoxTitle(7, table.boxTitle, 7);
    lines[3] = MenuBoxLines[3];
    for (int item = 1; item <= ItemCount; ++item) {
        const char* tail = item == SetMinimum ? " YES" : item == SetMaximum ? " ---" : "    ";
        lines[ItemRow(item)] = screen::BoxRow(std::string(table.items[item - 1]) + tail);
    }
    lines[12] = MenuBoxLines[15];
    return lines;
}

void WriteField(const RangeEditorTable& table, int slot, int column, screen::Role role) {
    screen::WriteAt(table.panelRow, column,
                    RightIn(State.criteria.ShownValues[slot], table.fieldWidth), role);
}

// The two bounds on the status panel, the one being set highlighted, and the active mark.
void ShowRange(const EditorState& state) {
    const RangeEditorTable& table = state.table;
    const bool maximum = state.settingMaximum;
    screen::WriteAt(ItemRow(maximum ? SetMinimum : SetMaximum), BoundMarkColumn, "---");
    screen::WriteAt(ItemRow(maximum ? SetMaximum : SetMinimum), BoundMarkColumn, "YES",
                    screen::Role::Select);
    WriteField(table, table.lowSlot, table.lowColumn,
               maximum ? screen::Role::Normal : screen::Role::Select);
    WriteField(table, table.highSlot, table.highColumn,
               maximum ? screen::Role::Select : screen::Role::Normal);
    const int slot = state.settingMaximum ? table.highSlot : table.lowSlot;
    WriteActiveMark(table.panelRow, State.criteria.ActiveFlags[slot]);
}

// Stores both bounds with their shown values and the item's active flags.
void StoreRange(const RangeEditorTable& table, Range range, bool active) {
    table.write(range);
    State.criteria.ShownValues[table.lowSlot] = std::to_string(range.min);
    State.criteria.ShownValues[table.highSlot] = std::to_string(range.max);
    State.criteria.ActiveFlags[table.lowSlot] = State.criteria.ActiveFlags[table.highSlot] = active;
}

// A raise of the bound being set; a raised minimum pulls the maximum up with it, a raised
// maximum gives a minimum of 0 its lowest value.
Range Raised(const RangeEditorTable& table, Range range, bool maximum, std::int32_t step,
             std::int32_t limit) {
    if (maximum) {
        if (range.max < limit) range.max += step;
        if (range.min == 0) range.min = table.minimumForRaisedMaximum;
    } else {
        if (range.min < limit) range.min += step;
        if (range.max < range.min) range.max = range.min;
    }
    return range;
}

// A lowering of the bound being set: the minimum stays above 0, the maximum at or above the
// minimum; otherwise the bound keeps its value.
Range Lowered(Range range, bool maximum, std::int32_t step) {
    if (maximum) {
        if (range.max - step >= range.min) range.max -= step;
    } else {
        if (range.min > step) range.min -= step;
    }
    return range;
}

void Raise(const EditorState& state, std::int32_t step, std::int32_t limit) {
    const RangeEditorTable& table = state.table;
    StoreRange(table, Raised(table, table.read(), state.settingMaximum, step, limit), true);
}

// Refused outright, flags and screen included, while the range is cleared; false then.
bool Lower(const EditorState& state, std::int32_t step) {
    const RangeEditorTable& table = state.table;
    const Range range = table.read();
    if (range.min < table.loweringFloor || range.max < table.loweringFloor) return false;
    StoreRange(table, Lowered(range, state.settingMaximum, step), true);
    return true;
}

void WriteItem(const EditorState& state, bool highlighted) {
    screen::WriteAt(ItemRow(state.item), ItemColumn, state.table.items[state.item - 1],
                    highlighted ? screen::Role::Select : screen::Role::Normal);
    screen::WriteAt(ItemRow(state.item), ItemMarkerColumn, highlighted ? "->" : "  ",
                    highlighted ? screen::Role::Title : screen::Role::Normal);
}

void MoveTo(EditorState& state, int item) {
    WriteItem(state, false);
    state.item = item;
    WriteItem(state, true);
}

void Leave(EditorState& state) {
    const RangeEditorTable& table = state.table;
    state.done = true;
    screen::UseRole(screen::Role::Normal);
    screen::WriteBlanks(screen::PromptRow, 1, 79);
    screen::WriteAt(ItemRow(state.item), ItemMarkerColumn, "  ");
    WriteField(table, table.lowSlot, table.lowColumn, screen::Role::Normal);
    WriteField(table, table.highSlot, table.highColumn, screen::Role::Normal);
    RestoreMenuBox();
}

void RunCommand(EditorState& state) {
    const RangeEditorTable& table = state.table;
    switch (state.item) {
        case SetMinimum:
            state.settingMaximum = false;
            break;
        case SetMaximum:
            state.settingMaximum = true;
            break;
        case RaiseSmall:
            Raise(state, table.smallStep, table.smallStepLimit);
            break;
        case RaiseLarge:
            Raise(state, table.largeStep, table.largeStepLimit);
            break;
        case LowerSmall:
            if (!Lower(state, table.smallStep)) return;
            break;
        case LowerLarge:
            if (!Lower(state, table.largeStep)) return;
            break;
        case ClearRange:
            StoreRange(table, Range{0, 0}, false);
            break;
        default:
            Leave(state);
            return;  // GoBack
    }
    ShowRange(state);
}

void HandleKey(EditorState& state, screen::Key key) {
    if (key == screen::Key::Up || key.IsLetter('U')) {
        MoveTo(state, state.item == 1 ? ItemCount : state.item - 1);
    } else if (key == screen::Key::Down || key.IsLetter('D')) {
        MoveTo(state, state.item == ItemCount ? 1 : state.item + 1);
    } else if (key == screen::Key::Esc || key.IsLetter('B')) {
        Leave(state);
    } else if (key.IsLetter('T')) {
        screen::ToggleCommandSet();
        EditorPrompt();
    } else if (key == screen::Key::Enter) {
        RunCommand(state);
    } else {
        ShowMenuTypo();
    }
}

void DrawEditor(const RangeEditorTable& table) {
    const std::array<std::string, 13> lines = BoxLines(table);
    for (int row = 1; row <= 12; ++row) screen::WriteAt(row, MenuBoxColumn, lines[row]);
    for (int row = 13; row <= 15; ++row) screen::WriteBlanks(row, MenuBoxColumn, MenuBoxWidth);
    screen::WriteAt(ItemRow(SetMinimum), BoundMarkColumn, "YES", screen::Role::Select);
    screen::WriteAt(ItemRow(SetMinimum), ItemColumn, table.items[0], screen::Role::Select);
    EditorPrompt();
}

void RunRangeEditor(const RangeEditorTable& table) {
    EditorState state{table};
    const Range range = table.read();
    State.criteria.ShownValues[table.lowSlot] = std::to_string(range.min);
    State.criteria.ShownValues[table.highSlot] = std::to_string(range.max);
    ShowRange(state);
    DrawEditor(table);
    screen::WriteAt(ItemRow(1), ItemMarkerColumn, "->", screen::Role::Title);
    while (!state.done) {
        screen::HideCursorAt(23, 1);
        HandleKey(state, screen::WaitForKey());
    }
}

}  // namespace

void RunPriceEditor() { RunRangeEditor(PriceEditor); }

void RunSquareFeetEditor() { RunRangeEditor(SquareFeetEditor); }

void EditorPrompt() {
    if (screen::State.activeCommandSet == screen::CommandSet::LetterSet) {
        screen::WritePrompt(
            screen::PromptRow, 1,
            "       <U>p or <D>own to select then press {ENTER} or <B>ack to main menu     "
            "   ");
    } else {
        screen::WritePrompt(
            screen::PromptRow, 1,
            "      Press {\x18} or {\x19} to select then press {ENTER} or press {ESC} for "
            "main menu       ");
    }
}

}  // namespace criteria
