// The status panel's constant lines and its table of item fields.
#include "criteria/status_panel.h"

#include "criteria/search_criteria.h"
#include "screen/screen.h"

namespace criteria {
namespace {

// Holds the text of the main screen's left panel and writes search values over it. Bordered, Rule
// and Row build the constant lines, PanelItems places a slot's value on them, and InPanelForm cuts
// or pads that value for its field. Values and active flags come from State.criteria, which is
// read here and not changed. The writers put down marks and fields alone, so the constant lines
// must be on the screen before RedrawActiveMarks runs.
std::string Bordered(char left, std::string_view middle, char right) {
    return std::string(1, left) + std::string(middle) + right;
}

std::string Rule(char left, char right) { return Bordered(left, std::string(45, '\xC4'), right); }

std::string Row(std::string_view text) { return Bordered('\xB3', text, '\xB3'); }

}  // namespace

// The empty first entry makes the index equal the panel row. A Row text has to be 45 characters
// long, so that its two borders bring it to the 47 of the rules.
const std::array<std::string, StatusPanelRows + 1> StatusPanelLines{
    "",
    Rule('\xDA', '\xBF'),
    Row("* = Active             <T>oggle Command Sets "),
    Rule('\xC3', '\xB4'),
    Row(" (1) Price Range    - $      0  to  $      0 "),
    Row(" (2) Area Of City   - ---                    "),
    Row(" (3) # Of Bedrooms  - - or more.             "),
    Row(" (4) Baths          - -.- or more.           "),
    Row(" (5) Square Feet    -     0 to     0         "),
    Row(" (6) Garage Size    - - Car or larger        "),
    Row(" (7) Lot Size       - --------               "),
    Row(" (8) Lot Descript A - -------                "),
    Row(" (9) Lot Descript B - -------                "),
    Row(" (H) Heat Type      - -------                "),
    Row(" ( ) RESERVED       - -------                "),
    Rule('\xC0', '\xD9'),
};

// Columns count the left border as 1: the first "$" of row 4 stands at column 24, and its seven
// places run from 25 to 31. Moving a placeholder in a panel line means changing the column here
// too. Price and square feet show two fields under the low slot's flag.
const std::array<PanelItem, 10> PanelItems{{
    {PriceLowSlot,
     4,
     {{{PriceLowSlot, 4, 25, PanelForm::RightIn7}, {PriceHighSlot, 4, 39, PanelForm::RightIn7}}},
     2},
    {AreaSlot, 5, {{{AreaSlot, 5, 24, PanelForm::WholeLabel}}}, 1},
    {BedroomsSlot, 6, {{{BedroomsSlot, 6, 24, PanelForm::FirstCharacter}}}, 1},
    {BathsSlot, 7, {{{BathsSlot, 7, 24, PanelForm::FirstThree}}}, 1},
    {SquareFeetLowSlot,
     8,
     {{{SquareFeetLowSlot, 8, 24, PanelForm::RightIn5},
       {SquareFeetHighSlot, 8, 33, PanelForm::RightIn5}}},
     2},
    {GarageSlot, 9, {{{GarageSlot, 9, 24, PanelForm::FirstCharacter}}}, 1},
    {LotSizeSlot, 10, {{{LotSizeSlot, 10, 24, PanelForm::RightIn8}}}, 1},
    {LotDescriptionASlot, 11, {{{LotDescriptionASlot, 11, 24, PanelForm::RightIn7}}}, 1},
    {LotDescriptionBSlot, 12, {{{LotDescriptionBSlot, 12, 24, PanelForm::RightIn7}}}, 1},
    {HeatSlot, 13, {{{HeatSlot, 13, 24, PanelForm::RightIn7}}}, 1},
}};

std::string RightIn(std::string_view text, int width) {
    const auto size = static_cast<int>(text.size());
    // Tested first because a negative difference, cast to an unsigned size, would ask for a huge
    // string below.
    if (size >= width) return std::string(text);
    return std::string(static_cast<std::size_t>(width - size), ' ') + std::string(text);
}

std::string InPanelForm(std::string_view text, PanelForm form) {
    switch (form) {
        case PanelForm::WholeLabel:
            return std::string(text);
        case PanelForm::FirstCharacter:
            return std::string(text.substr(0, 1));
        case PanelForm::FirstThree:
            // A shorter text comes back whole and an empty one stays empty, as substr stops at the
            // end.
            return std::string(text.substr(0, 3));
        case PanelForm::RightIn5:
            return RightIn(text, 5);
        case PanelForm::RightIn7:
            return RightIn(text, 7);
        case PanelForm::RightIn8:
            return RightIn(text, 8);
    }
    return std::string(text);
}

void WriteActiveMark(int row, bool active) {
    screen::WriteAt(row, 2, active ? "*" : " ",
                    active ? screen::Role::Select : screen::Role::Normal);
}

void WritePanelField(const PanelField& field) {
    screen::WriteAt(field.row, field.column,
                    InPanelForm(State.criteria.ShownValues[field.slot], field.form));
}

void RedrawActiveMarks() {
    for (const PanelItem& item : PanelItems) {
        // Skipped, not erased: an inactive row keeps whatever the screen shows there.
        if (!State.criteria.ActiveFlags[item.activeSlot]) continue;
        WriteActiveMark(item.row, true);
        // One-field items leave the second array place zeroed, and fieldCount keeps it from being
        // written.
        for (int f = 0; f < item.fieldCount; ++f) WritePanelField(item.fields[f]);
    }
    screen::HideCursorAt(22, 1);
}

}  // namespace criteria
