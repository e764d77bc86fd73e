// The constant layout of each of the eight list items set with the selector editor: its
// selector lines, split, status-panel field, description line and help block.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "criteria/choice_tables.h"
#include "criteria/search_criteria.h"
#include "criteria/selector_editor.h"
#include "criteria/status_panel.h"

namespace criteria {

struct SelectorLine {
    int row;
    std::string_view text;  // written at column 1
};

struct SelectorLayout {
    SelectorItem item;
    int slot;                              // CriteriaSlot of the item
    std::int16_t SearchCriteria::*choice;  // the item's choice variable
    const ChoiceTable* table;
    std::array<SelectorLine, 2> lines;  // the second is used only when split < Count()
    int split;                          // entries 1 to split stand on the first line
    int panelRow;                       // the value stands at column 24 of this row
    PanelForm panelForm;
    int descriptionRow;    // 0: the item has no description line
    int descriptionWidth;  // the label is right-aligned in this many columns
    int helpColumn;
    std::array<std::string_view, 4> help;  // rows 20 to 23
};

inline constexpr int SelectorHelpRow = 20;
inline constexpr std::string_view AcceptHelp = "<ENTER> Accept & Goto Main Menu";

inline constexpr std::array<SelectorLayout, 8> SelectorLayouts{{
    {
        .item = SelectorItem::AreaOfCity,
        .slot = AreaSlot,
        .choice = &SearchCriteria::AreaChoice,
        .table = &AreaChoices,
        .lines = {{{16, "--- 121 123 124 141 142 143 144 145 146 147 148 149 150 151 152 155 156"},
                   {}}},
        .split = 18,
        .panelRow = 5,
        .panelForm = PanelForm::WholeLabel,
        .descriptionRow = 18,
        .descriptionWidth = 3,
        .helpColumn = 49,
        .help = {"<L> Move Area selector to left", "<R> Move Area selector to Right",
                 "<C>lear Area From Search", AcceptHelp},
    },
    {
        .item = SelectorItem::Bedrooms,
        .slot = BedroomsSlot,
        .choice = &SearchCriteria::BedroomsChoice,
        .table = &BedroomsChoices,
        .lines =
            {{{16,
               "  - Dont Use  1 Bedroom  2 Bedroom  3 Bedroom  4 Bedroom  5 Bedroom  6 Bedroom"},
              {}}},
        .split = 7,
        .panelRow = 6,
        .panelForm = PanelForm::FirstCharacter,
        .descriptionRow = 0,
        .descriptionWidth = 0,
        .helpColumn = 46,
        .help = {"<L> Move Bedroom selector to left", "<R> Move Bedroom selector to Right",
                 "<C>lear Bedrooms From Search", AcceptHelp},
    },
    {
        .item = SelectorItem::Baths,
        .slot = BathsSlot,
        .choice = &SearchCriteria::BathsChoice,
        .table = &BathsChoices,
        .lines = {{{17, "-.- Don't Use  1.0    1.5    2.0    2.5    3.0    4.0"}, {}}},
        .split = 7,
        .panelRow = 7,
        .panelForm = PanelForm::FirstThree,
        .descriptionRow = 0,
        .descriptionWidth = 0,
        .helpColumn = 46,
        .help = {"<L> Move Bath selector to left", "<R> Move Bath selector to Right",
                 "<C>lear Bath From Search", AcceptHelp},
    },
    {
        .item = SelectorItem::GarageSize,
        .slot = GarageSlot,
        .choice = &SearchCriteria::GarageChoice,
        .table = &GarageChoices,
        .lines = {{{16, "                 - Don't Use    1 Car    2 Car    3 Car    4 Car"}, {}}},
        .split = 5,
        .panelRow = 9,
        .panelForm = PanelForm::FirstCharacter,
        .descriptionRow = 0,
        .descriptionWidth = 0,
        .helpColumn = 46,
        .help = {"<L> Move Gar. selector to left", "<R> Move Gar. selector to Right",
                 "<C>lear Gar. From Search", AcceptHelp},
    },
    {
        .item = SelectorItem::LotSize,
        .slot = LotSizeSlot,
        .choice = &SearchCriteria::LotSizeChoice,
        .table = &LotSizeChoices,
        .lines = {{{16, "--------  5000SF  10000SF  20000SF  1AC  3AC  5AC  10AC  20AC  20AC+"},
                   {}}},
        .split = 10,
        .panelRow = 10,
        .panelForm = PanelForm::RightIn8,
        .descriptionRow = 18,
        .descriptionWidth = 8,
        .helpColumn = 46,
        .help = {"<L> Move Lot selector to left", "<R> Move Lot selector to Right",
                 "<C>lear Lot From Search", AcceptHelp},
    },
    {
        .item = SelectorItem::LotDescriptionA,
        .slot = LotDescriptionASlot,
        .choice = &SearchCriteria::LotDescriptionAChoice,
        .table = &LotDescriptionChoices,
        .lines =
            {{{16, "   -------   Busline   Corner    Culdsac   Golfcse   Hilly   LakeFrn   Level"},
              {17,
               "   Private   RiverFn   Seclded   Sloped    Trees     View    Waterfn   Wooded"}}},
        .split = 8,
        .panelRow = 11,
        .panelForm = PanelForm::RightIn7,
        .descriptionRow = 19,
        .descriptionWidth = 7,
        .helpColumn = 46,
        .help = {"<L> Move Lot A selector to left", "<R> Move Lot A selector to Right",
                 "<C>lear Lot A From Search", AcceptHelp},
    },
    {
        .item = SelectorItem::LotDescriptionB,
        .slot = LotDescriptionBSlot,
        .choice = &SearchCriteria::LotDescriptionBChoice,
        .table = &LotDescriptionChoices,
        .lines =
            {{{16, "   -------   Busline   Corner    Culdsac   Golfcse   Hilly   LakeFrn   Level"},
              {17,
               "   Private   RiverFn   Seclded   Sloped    Trees     View    Waterfn   Wooded"}}},
        .split = 8,
        .panelRow = 12,
        .panelForm = PanelForm::RightIn7,
        .descriptionRow = 19,
        .descriptionWidth = 7,
        .helpColumn = 46,
        .help = {"<L> Move Lot B selector to left", "<R> Move Lot B selector to Right",
                 "<C>lear Lot B From Search", AcceptHelp},
    },
    {
        .item = SelectorItem::HeatType,
        .slot = HeatSlot,
        .choice = &SearchCriteria::HeatChoice,
        .table = &HeatChoices,
        .lines =
            {{{16, "------- = Not Used  Elect   Gas   Oil   Solar   Wood   Propane   Other   None"},
              {}}},
        .split = 9,
        .panelRow = 13,
        .panelForm = PanelForm::RightIn7,
        .descriptionRow = 0,
        .descriptionWidth = 0,
        .helpColumn = 46,
        .help = {"<L> Move Heat selector to left", "<R> Move Heat selector to Right",
                 "<C>lear Heat From Search", AcceptHelp},
    },
}};

constexpr const SelectorLayout& LayoutOf(SelectorItem item) {
    return SelectorLayouts[static_cast<std::size_t>(item)];
}

constexpr int LineCount(const SelectorLayout& layout) {
    return layout.split < layout.table->Count() ? 2 : 1;
}

// The selector line that entry `entry` stands on.
constexpr const SelectorLine& LineOf(const SelectorLayout& layout, int entry) {
    return layout.lines[entry <= layout.split ? 0 : 1];
}

// Every label of the table stands in its selector line at its column, and each line ends with
// the label of its last entry.
constexpr bool LabelsStandAtTheirColumns(const SelectorLayout& layout) {
    const ChoiceTable& table = *layout.table;
    for (int entry = 1; entry <= table.Count(); ++entry) {
        const std::string_view text = LineOf(layout, entry).text;
        const auto start = static_cast<std::size_t>(table.Entry(entry).column - 1);
        if (text.substr(start, table.Label(entry).size()) != table.Label(entry)) return false;
        const bool lastOnLine = entry == layout.split || entry == table.Count();
        if (lastOnLine && start + table.Label(entry).size() != text.size()) return false;
    }
    return true;
}

constexpr bool LabelsFitTheDescriptionField(const SelectorLayout& layout) {
    for (int entry = 1; entry <= layout.table->Count(); ++entry) {
        if (static_cast<int>(layout.table->Label(entry).size()) > layout.descriptionWidth) {
            return false;
        }
    }
    return true;
}

constexpr bool LayoutsAgreeWithTheirTables() {
    for (std::size_t i = 0; i < SelectorLayouts.size(); ++i) {
        const SelectorLayout& layout = SelectorLayouts[i];
        if (static_cast<std::size_t>(layout.item) != i) return false;
        if (layout.split < 1 || layout.split > layout.table->Count()) return false;
        if (!LabelsStandAtTheirColumns(layout)) return false;
        if ((layout.descriptionRow != 0) != layout.table->HasDescriptions()) return false;
    }
    return true;
}

static_assert(LayoutsAgreeWithTheirTables(),
              "selector lines, splits and description fields must agree with the choice tables");

}  // namespace criteria
