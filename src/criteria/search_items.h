// The search items in one table: for each its slots, its label and place in the main menu, its
// direct key, its line of the status panel, its editor, its label on the progress screen, and the
// index record's field the search compares and how. The panel, the menu, the progress screen and
// the search take the items in the table's order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "criteria/choice_tables.h"
#include "criteria/range_layouts.h"
#include "criteria/selector_layouts.h"
#include "criteria/state.h"
#include "criteria/status_panel.h"
#include "database/listing_files.h"

namespace criteria {

// The items, in table order.
enum class SearchItem {
    PriceRange,
    AreaOfCity,
    Bedrooms,
    Baths,
    SquareFeet,
    GarageSize,
    LotSize,
    LotDescriptionA,
    LotDescriptionB,
    HeatType,
    Financing,
};

// The two columns of the main menu box that hold the search items; the items of a column stand
// one under another, in table order, from the row under the "(Items To Search On)" heading.
enum class MenuColumn { Left, Right };

// How an item is set: with a range editor and its table, with the selector editor and the item's
// layout, or not at all (the item is reserved: its keys do nothing and it never takes part in a
// search).
enum class EditorKind { None, Range, Selector };

struct ItemEditor {
    EditorKind kind = EditorKind::None;
    const RangeEditorTable* range = nullptr;
    const SelectorLayout* selector = nullptr;
};

inline constexpr ItemEditor NotEdited{};

constexpr ItemEditor RangeEdited(const RangeEditorTable& table) {
    return {EditorKind::Range, &table, nullptr};
}

constexpr ItemEditor SelectorEdited(const SelectorLayout& layout) {
    return {EditorKind::Selector, nullptr, &layout};
}

// How the search compares the item's field of the index record with the item's value.
enum class Comparison {
    None,     // never: the item is reserved
    InRange,  // the item's lower bound <= field <= its upper bound
    Equal,    // field = the stored code of the item's choice
    AtLeast,  // field >= the stored code of the item's choice
};

// A value field on the item's row of the status panel.
struct PanelValue {
    int column;
    PanelForm form;
};

struct SearchItemRow {
    SearchItem item;
    std::string_view menuLabel;  // trailing blanks are part of the highlight
    MenuColumn menuColumn;
    char directKey;  // a digit, or an upper-case letter that works in either case
    // The 45 characters between the status panel's borders, as drawn with the item cleared; the
    // direct key stands between its parentheses (or is written there over a blank).
    std::string_view panelLine;
    // A range's fields of its lower and upper bound (its two slots); one field for a list item.
    std::array<PanelValue, 2> panelValues;
    ItemEditor editor;
    // A list item's choice and the table it is an entry of.
    std::int16_t SearchCriteria::*choice = nullptr;
    const ChoiceTable* choices = nullptr;
    std::string_view progressLabel;  // its row of the progress box, the count written beside it
    database::IndexField field;      // the field of the index record the search compares
    Comparison comparison;

    constexpr bool IsRange() const { return editor.kind == EditorKind::Range; }
    constexpr bool IsReserved() const { return editor.kind == EditorKind::None; }
    constexpr int Slots() const { return IsRange() ? 2 : 1; }
    constexpr int PanelValueCount() const { return Slots(); }
};

inline constexpr std::array<SearchItemRow, 11> SearchItems{{
    {
        .item = SearchItem::PriceRange,
        .menuLabel = "Price Range  ",
        .menuColumn = MenuColumn::Left,
        .directKey = '1',
        .panelLine = " (1) Price Range    - $      0  to  $      0 ",
        .panelValues = {{{25, PanelForm::RightIn7}, {39, PanelForm::RightIn7}}},
        .editor = RangeEdited(PriceEditor),
        .progressLabel = "Price Range Matches  -       ",
        .field = database::IndexField::Price,
        .comparison = Comparison::InRange,
    },
    {
        .item = SearchItem::AreaOfCity,
        .menuLabel = "City         ",
        .menuColumn = MenuColumn::Left,
        .directKey = '2',
        .panelLine = " (2) Area Of City   - ---                    ",
        .panelValues = {{{24, PanelForm::WholeLabel}}},
        .editor = SelectorEdited(AreaOfCitySelector),
        .choice = &SearchCriteria::AreaChoice,
        .choices = &AreaChoices,
        .progressLabel = "Area Of City Matches -       ",
        .field = database::IndexField::Area,
        .comparison = Comparison::Equal,
    },
    {
        .item = SearchItem::Bedrooms,
        .menuLabel = "Bedrooms     ",
        .menuColumn = MenuColumn::Left,
        .directKey = '3',
        .panelLine = " (3) # Of Bedrooms  - - or more.             ",
        .panelValues = {{{24, PanelForm::FirstCharacter}}},
        .editor = SelectorEdited(BedroomsSelector),
        .choice = &SearchCriteria::BedroomsChoice,
        .choices = &BedroomsChoices,
        .progressLabel = "# Of Bedroom Matches -       ",
        .field = database::IndexField::Bedrooms,
        .comparison = Comparison::AtLeast,
    },
    {
        .item = SearchItem::Baths,
        .menuLabel = "# Of Baths   ",
        .menuColumn = MenuColumn::Left,
        .directKey = '4',
        .panelLine = " (4) Baths          - -.- or more.           ",
        .panelValues = {{{24, PanelForm::FirstThree}}},
        .editor = SelectorEdited(BathsSelector),
        .choice = &SearchCriteria::BathsChoice,
        .choices = &BathsChoices,
        .progressLabel = "# Of Baths Matches   -       ",
        .field = database::IndexField::Baths,
        .comparison = Comparison::AtLeast,
    },
    {
        .item = SearchItem::SquareFeet,
        .menuLabel = "Square Feet  ",
        .menuColumn = MenuColumn::Left,
        .directKey = '5',
        .panelLine = " (5) Square Feet    -     0 to     0         ",
        .panelValues = {{{24, PanelForm::RightIn5}, {33, PanelForm::RightIn5}}},
        .editor = RangeEdited(SquareFeetEditor),
        .progressLabel = "Square Feet Matches  -       ",
        .field = database::IndexField::SquareFeet,
        .comparison = Comparison::InRange,
    },
    {
        .item = SearchItem::GarageSize,
        .menuLabel = "Garage Size  ",
        .menuColumn = MenuColumn::Left,
        .directKey = '6',
        .panelLine = " (6) Garage Size    - - Car or larger        ",
        .panelValues = {{{24, PanelForm::FirstCharacter}}},
        .editor = SelectorEdited(GarageSizeSelector),
        .choice = &SearchCriteria::GarageChoice,
        .choices = &GarageChoices,
        .progressLabel = "Garage Size Matches  -       ",
        .field = database::IndexField::GarageSize,
        .comparison = Comparison::AtLeast,
    },
    {
        .item = SearchItem::LotSize,
        .menuLabel = "Lot Size       ",
        .menuColumn = MenuColumn::Right,
        .directKey = '7',
        .panelLine = " (7) Lot Size       - --------               ",
        .panelValues = {{{24, PanelForm::RightIn8}}},
        .editor = SelectorEdited(LotSizeSelector),
        .choice = &SearchCriteria::LotSizeChoice,
        .choices = &LotSizeChoices,
        .progressLabel = "Lot Size Matches     -       ",
        .field = database::IndexField::LotSize,
        .comparison = Comparison::Equal,
    },
    {
        .item = SearchItem::LotDescriptionA,
        .menuLabel = "Lot Descript A ",
        .menuColumn = MenuColumn::Right,
        .directKey = '8',
        .panelLine = " (8) Lot Descript A - -------                ",
        .panelValues = {{{24, PanelForm::RightIn7}}},
        .editor = SelectorEdited(LotDescriptionASelector),
        .choice = &SearchCriteria::LotDescriptionAChoice,
        .choices = &LotDescriptionChoices,
        .progressLabel = "Lot Desc A Matches   -       ",
        .field = database::IndexField::LotDescriptionA,
        .comparison = Comparison::Equal,
    },
    {
        .item = SearchItem::LotDescriptionB,
        .menuLabel = "Lot Descript B ",
        .menuColumn = MenuColumn::Right,
        .directKey = '9',
        .panelLine = " (9) Lot Descript B - -------                ",
        .panelValues = {{{24, PanelForm::RightIn7}}},
        .editor = SelectorEdited(LotDescriptionBSelector),
        .choice = &SearchCriteria::LotDescriptionBChoice,
        .choices = &LotDescriptionChoices,
        .progressLabel = "Lot Desc B Matches   -       ",
        .field = database::IndexField::LotDescriptionB,
        .comparison = Comparison::Equal,
    },
    {
        .item = SearchItem::HeatType,
        .menuLabel = "Heating System ",
        .menuColumn = MenuColumn::Right,
        .directKey = 'H',
        .panelLine = " (H) Heat Type      - -------                ",
        .panelValues = {{{24, PanelForm::RightIn7}}},
        .editor = SelectorEdited(HeatTypeSelector),
        .choice = &SearchCriteria::HeatChoice,
        .choices = &HeatChoices,
        .progressLabel = "Heat Type Matches    -       ",
        .field = database::IndexField::HeatType,
        .comparison = Comparison::Equal,
    },
    {
        .item = SearchItem::Financing,
        .menuLabel = "RESERVED       ",
        .menuColumn = MenuColumn::Right,
        .directKey = 'F',
        .panelLine = " ( ) RESERVED       - -------                ",
        .panelValues = {{{24, PanelForm::RightIn7}}},
        .editor = NotEdited,
        .choice = &SearchCriteria::FinancingChoice,
        .choices = &FinancingChoices,
        .progressLabel = "Financing Matches    -       ",
        .field = database::IndexField::Financing1,  // where its codes would be compared
        .comparison = Comparison::None,
    },
}};

inline constexpr int SearchItemCount = static_cast<int>(SearchItems.size());

constexpr int IndexOf(SearchItem item) { return static_cast<int>(item); }

constexpr const SearchItemRow& RowOf(SearchItem item) {
    return SearchItems[static_cast<std::size_t>(item)];
}

// The item's first slot (a range's lower bound; its upper bound is the next slot): the slots
// are numbered from 1 in table order.
constexpr int SlotOf(SearchItem item) {
    int slot = 1;
    for (int i = 0; i < IndexOf(item); ++i)
        slot += SearchItems[static_cast<std::size_t>(i)].Slots();
    return slot;
}

// The row of the item on the status panel, and of its count on the progress box beside it.
inline constexpr int FirstItemRow = 4;
constexpr int ItemRow(SearchItem item) { return FirstItemRow + IndexOf(item); }

// CriteriaSlot numbers, the indexes of ActiveFlags, ShownValues and the search's counts.
using CriteriaSlot = int;
inline constexpr CriteriaSlot PriceLowSlot = SlotOf(SearchItem::PriceRange);
inline constexpr CriteriaSlot PriceHighSlot = PriceLowSlot + 1;
inline constexpr CriteriaSlot AreaSlot = SlotOf(SearchItem::AreaOfCity);
inline constexpr CriteriaSlot BedroomsSlot = SlotOf(SearchItem::Bedrooms);
inline constexpr CriteriaSlot BathsSlot = SlotOf(SearchItem::Baths);
inline constexpr CriteriaSlot SquareFeetLowSlot = SlotOf(SearchItem::SquareFeet);
inline constexpr CriteriaSlot SquareFeetHighSlot = SquareFeetLowSlot + 1;
inline constexpr CriteriaSlot GarageSlot = SlotOf(SearchItem::GarageSize);
inline constexpr CriteriaSlot LotSizeSlot = SlotOf(SearchItem::LotSize);
inline constexpr CriteriaSlot LotDescriptionASlot = SlotOf(SearchItem::LotDescriptionA);
inline constexpr CriteriaSlot LotDescriptionBSlot = SlotOf(SearchItem::LotDescriptionB);
inline constexpr CriteriaSlot HeatSlot = SlotOf(SearchItem::HeatType);
inline constexpr CriteriaSlot FinancingSlot = SlotOf(SearchItem::Financing);

// Value field v (0, or 1 for a range's upper bound) of the item on the status panel.
constexpr PanelField PanelFieldOf(SearchItem item, int v) {
    const PanelValue& value = RowOf(item).panelValues[static_cast<std::size_t>(v)];
    return {SlotOf(item) + v, ItemRow(item), value.column, value.form};
}

// What ShownValues holds for field v of a cleared item: a range's bound as its panel field
// shows it cleared, a list item's label of entry 1.
constexpr std::string_view ClearedShownValue(SearchItem item, int v) {
    const SearchItemRow& row = RowOf(item);
    if (!row.IsRange()) return row.choices->Label(1);
    const PanelValue& value = row.panelValues[static_cast<std::size_t>(v)];
    return row.panelLine.substr(static_cast<std::size_t>(value.column - 2),
                                static_cast<std::size_t>(PanelFormWidth(value.form)));
}

// The checks of the table, in the order the screens rely on them.
constexpr bool ItemsStandInOrder() {
    for (int i = 0; i < SearchItemCount; ++i) {
        if (IndexOf(SearchItems[static_cast<std::size_t>(i)].item) != i) return false;
    }
    return true;
}

constexpr bool SelectorLayoutsFitTheirTables() {
    for (const SearchItemRow& row : SearchItems) {
        if (row.editor.kind == EditorKind::Selector &&
            !LayoutFitsItsTable(*row.editor.selector, *row.choices))
            return false;
    }
    return true;
}

constexpr bool DirectKeysDiffer() {
    for (std::size_t i = 0; i < SearchItems.size(); ++i) {
        for (std::size_t j = i + 1; j < SearchItems.size(); ++j) {
            if (SearchItems[i].directKey == SearchItems[j].directKey) return false;
        }
    }
    return true;
}

// Each panel line is 45 characters, names its key in parentheses (a reserved item's key is
// written there over a blank) and shows every value field with its cleared value.
constexpr bool PanelLinesShowTheirItems() {
    for (const SearchItemRow& row : SearchItems) {
        const std::string_view line = row.panelLine;
        if (line.size() != StatusPanelWidth - 2 || line[1] != '(' || line[3] != ')') return false;
        if (line[2] != row.directKey && !(line[2] == ' ' && row.IsReserved())) return false;
        for (int v = 0; v < row.PanelValueCount(); ++v) {
            const PanelField field = PanelFieldOf(row.item, v);
            if (!BeginsWithPanelForm(line.substr(static_cast<std::size_t>(field.column - 2)),
                                     ClearedShownValue(row.item, v), field.form))
                return false;
        }
    }
    return true;
}

// A range is compared with its bounds, a list item with its choice's code, in a field that
// holds codes of the item's choice table when the field holds codes at all; a reserved item is
// never compared.
constexpr bool ItemsCompareTheirFields() {
    for (const SearchItemRow& row : SearchItems) {
        const bool fits = row.IsRange()      ? row.comparison == Comparison::InRange
                          : row.IsReserved() ? row.comparison == Comparison::None
                                             : row.comparison == Comparison::Equal ||
                                                   row.comparison == Comparison::AtLeast;
        if (!fits) return false;
        const database::IndexFieldLayout& layout = database::LayoutOf(row.field);
        if (layout.HoldsCode() && (row.IsRange() || layout.choices != row.choices->name))
            return false;
    }
    return true;
}

static_assert(ItemsStandInOrder(), "SearchItems must follow the order of SearchItem");
static_assert(SelectorLayoutsFitTheirTables(),
              "each selector layout must fit its item's choice table");
static_assert(DirectKeysDiffer(), "no two items may share a direct key");
static_assert(SlotOf(SearchItem::Financing) == SlotCount, "the items fill the 13 slots");
static_assert(ItemRow(SearchItem::Financing) == StatusPanelRows - 1,
              "the items fill the status panel between its rules");
static_assert(ItemsCompareTheirFields(),
              "each item's comparison must suit its editor and its field its choice table");
static_assert(PanelLinesShowTheirItems(),
              "each panel line shows its key and its fields' cleared values");

}  // namespace criteria
