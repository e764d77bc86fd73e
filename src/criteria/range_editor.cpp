// The price and square-feet editors: one eight-command editor over the main menu box, driven by
// the item's table of the values in which the two range items differ and its panel fields.
#include "criteria/range_editor.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "criteria/main_menu.h"
#include "criteria/range_layouts.h"
#include "criteria/search_criteria.h"
#include "criteria/status_panel.h"
#include "screen/box_lines.h"
#include "screen/screen.h"

namespace criteria {
namespace {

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

constexpr int CommandRow(int item) { return item + 3; }

// The editor of one item: its table, and its slots and fields on the status panel.
struct EditorState {
    const RangeEditorTable& table;
    PanelField low;
    PanelField high;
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
        lines[CommandRow(item)] = screen::BoxRow(std::string(table.items[item - 1]) + tail);
    }
    lines[12] = MenuBoxLines[15];
    return lines;
}

void WriteField(const PanelField& field, screen::Role role) {
    screen::WriteAt(field.row, field.column, PanelFieldText(field), role);
}

// The two bounds on the status panel, the one being set highlighted, and the active mark.
void ShowRange(const EditorState& state) {
    const bool maximum = state.settingMaximum;
    screen::WriteAt(CommandRow(maximum ? SetMinimum : SetMaximum), BoundMarkColumn, "---");
    screen::WriteAt(CommandRow(maximum ? SetMaximum : SetMinimum), BoundMarkColumn, "YES",
                    screen::Role::Select);
    WriteField(state.low, maximum ? screen::Role::Normal : screen::Role::Select);
    WriteField(state.high, maximum ? screen::Role::Select : screen::Role::Normal);
    const int slot = maximum ? state.high.slot : state.low.slot;
    WriteActiveMark(state.low.row, State.criteria.ActiveFlags[slot]);
}

// Stores both bounds with their shown values and the item's active flags.
void StoreRange(const EditorState& state, Range range, bool active) {
    state.table.write(State.criteria, range);
    State.criteria.ShownValues[state.low.slot] = std::to_string(range.min);
    State.criteria.ShownValues[state.high.slot] = std::to_string(range.max);
    State.criteria.ActiveFlags[state.low.slot] = State.criteria.ActiveFlags[state.high.slot] =
        active;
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
    StoreRange(state, Raised(table, table.read(State.criteria), state.settingMaximum, step, limit),
               true);
}

// Refused outright, flags and screen included, while the range is cleared; false then.
bool Lower(const EditorState& state, std::int32_t step) {
    const RangeEditorTable& table = state.table;
    const Range range = table.read(State.criteria);
    if (range.min < table.loweringFloor || range.max < table.loweringFloor) return false;
    StoreRange(state, Lowered(range, state.settingMaximum, step), true);
    return true;
}

void WriteItem(const EditorState& state, bool highlighted) {
    screen::WriteAt(CommandRow(state.item), ItemColumn, state.table.items[state.item - 1],
                    highlighted ? screen::Role::Select : screen::Role::Normal);
    screen::WriteAt(CommandRow(state.item), ItemMarkerColumn, highlighted ? "->" : "  ",
                    highlighted ? screen::Role::Title : screen::Role::Normal);
}

void MoveTo(EditorState& state, int item) {
    WriteItem(state, false);
    state.item = item;
    WriteItem(state, true);
}

void Leave(EditorState& state) {
    state.done = true;
    screen::UseRole(screen::Role::Normal);
    screen::WriteBlanks(screen::PromptRow, 1, 79);
    screen::WriteAt(CommandRow(state.item), ItemMarkerColumn, "  ");
    WriteField(state.low, screen::Role::Normal);
    WriteField(state.high, screen::Role::Normal);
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
            StoreRange(state, Range{0, 0}, false);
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
    screen::WriteAt(CommandRow(SetMinimum), BoundMarkColumn, "YES", screen::Role::Select);
    screen::WriteAt(CommandRow(SetMinimum), ItemColumn, table.items[0], screen::Role::Select);
    EditorPrompt();
}

}  // namespace

void RunRangeEditor(SearchItem item) {
    const RangeEditorTable& table = *RowOf(item).editor.range;
    EditorState state{table, PanelFieldOf(item, 0), PanelFieldOf(item, 1)};
    const Range range = table.read(State.criteria);
    State.criteria.ShownValues[state.low.slot] = std::to_string(range.min);
    State.criteria.ShownValues[state.high.slot] = std::to_string(range.max);
    ShowRange(state);
    DrawEditor(table);
    screen::WriteAt(CommandRow(1), ItemMarkerColumn, "->", screen::Role::Title);
    while (!state.done) {
        screen::HideCursorAt(23, 1);
        HandleKey(state, screen::WaitForKey());
    }
}

void RunPriceEditor() { RunRangeEditor(SearchItem::PriceRange); }

void RunSquareFeetEditor() { RunRangeEditor(SearchItem::SquareFeet); }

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
