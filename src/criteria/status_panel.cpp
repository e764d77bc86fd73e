// The status panel's constant lines, one for each search item between the rules, and the
// writing of its marks and fields.
#include "criteria/status_panel.h"

#include "criteria/search_criteria.h"
#include "criteria/search_items.h"
#include "screen/screen.h"

namespace criteria {
namespace {

std::string Bordered(char left, std::string_view middle, char right) {
    return std::string(1, left) + std::string(middle) + right;
}

// 45 line characters and two corners make the panel's width of 47.
std::string Rule(char left, char right) { return Bordered(left, std::string(45, '\xC4'), right); }

// Nothing is padded or cut here, so the text must be exactly 45 characters for the right border to
// line up.
std::string Row(std::string_view text) { return Bordered('\xB3', text, '\xB3'); }

// Each line's index is its screen row, which is why entry 0 stays empty. Item rows must fall
// between the rules at rows 3 and 15.
std::array<std::string, StatusPanelRows + 1> BuildStatusPanelLines() {
    std::array<std::string, StatusPanelRows + 1> lines;
    lines[1] = Rule('\xDA', '\xBF');
    lines[2] = Row("* = Active             <T>oggle Command Sets ");
    lines[3] = Rule('\xC3', '\xB4');
    for (const SearchItemRow& item : SearchItems) lines[ItemRow(item.item)] = Row(item.panelLine);
    lines[StatusPanelRows] = Rule('\xC0', '\xD9');
    return lines;
}

}  // namespace

// Filled during static initialization, so initializers of globals in other source files can't rely
// on it.
const std::array<std::string, StatusPanelRows + 1> StatusPanelLines = BuildStatusPanelLines();

// The blank for an inactive item also erases a mark left from before.
void WriteActiveMark(int row, bool active) {
    screen::WriteAt(row, 2, active ? "*" : " ",
                    active ? screen::Role::Select : screen::Role::Normal);
}

std::string PanelFieldText(const PanelField& field) {
    return InPanelForm(State.criteria.ShownValues[field.slot], field.form);
}

void WritePanelField(const PanelField& field) {
    screen::WriteAt(field.row, field.column, PanelFieldText(field));
}

// Inactive items are skipped because the constant lines already show them cleared. One flag covers
// the whole item, so an active item gets its mark once and then each of its value fields, written
// in the colour set now.
void RedrawActiveMarks() {
    for (const SearchItemRow& item : SearchItems) {
        if (!State.criteria.ActiveFlags[SlotOf(item.item)]) continue;
        WriteActiveMark(ItemRow(item.item), true);
        for (int v = 0; v < item.PanelValueCount(); ++v)
            WritePanelField(PanelFieldOf(item.item, v));
    }
    screen::HideCursorAt(22, 1);
}

}  // namespace criteria
