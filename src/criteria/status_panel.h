// The criteria status panel: the left part of the main screen, constant lines with one row per
// search item, an active mark and value fields that the editors and the view menu write into.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace criteria {

inline constexpr int StatusPanelWidth = 47;
inline constexpr int StatusPanelRows = 15;

// Rows 1 to 15 (entry 0 unused), 47 characters each, as drawn with every item cleared.
extern const std::array<std::string, StatusPanelRows + 1> StatusPanelLines;

// How a value stands in its field.
enum class PanelForm { WholeLabel, FirstCharacter, FirstThree, RightIn5, RightIn7, RightIn8 };

// One value field of the panel: the slot whose ShownValues it shows, where and how.
struct PanelField {
    int slot;
    int row;
    int column;
    PanelForm form;
};

// The panel's items in panel order: the slot whose active flag marks the row, and its fields.
struct PanelItem {
    int activeSlot;
    int row;
    std::array<PanelField, 2> fields;
    int fieldCount;
};

extern const std::array<PanelItem, 10> PanelItems;

// "Right in w": blanks in front up to w characters; a text of w or more stays as it is.
std::string RightIn(std::string_view text, int width);
// The text as the form shows it.
std::string InPanelForm(std::string_view text, PanelForm form);

// Writes "*" in the Select colour at column 2 of the row when active, else a blank in Normal.
void WriteActiveMark(int row, bool active);
// Writes a field's ShownValues text in its form, in the colour set now.
void WritePanelField(const PanelField& field);

// After the main screen is redrawn: the mark and values of every active item.
void RedrawActiveMarks();

}  // namespace criteria
