// The constant layout of each of the eight list items set with the selector editor: its
// selector lines (composed from the choice table's labels and columns), split, status-panel
// field, description line and help block.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "criteria/choice_tables.h"
#include "criteria/search_criteria.h"
#include "criteria/selector_editor.h"
#include "criteria/status_panel.h"

namespace criteria {

// The text is a view into SelectorLineTexts, which lives as long as the program, so a line can be
// returned by value and kept.
struct SelectorLine {
    int row;
    std::string_view text;  // written at column 1
};

// Text standing in the first selector line beside the labels (column 0: none).
struct LineNote {
    // Counted from 1 like the label columns, which leaves 0 free to mean no note.
    int column = 0;
    std::string_view text;
};

// One record holds what the editor needs to know of an item. The pointer to member lets the same
// code read and store whichever choice variable belongs to the item.
struct SelectorLayout {
    // Must match the record's position in SelectorLayouts, because lookups go by index.
    SelectorItem item;
    int slot;                              // CriteriaSlot of the item
    std::int16_t SearchCriteria::*choice;  // the item's choice variable
    const ChoiceTable* table;
    std::array<int, 2> lineRows;  // the second is used only when split < Count()
    // With a split of 8, entries 1 to 8 stand on the first line and 9 onward on the second; a
    // split equal to the table's count gives a single line.
    int split;                    // entries 1 to split stand on the first line
    LineNote note{};              // none on most lines
    int panelRow;                 // the value stands at column 24 of this row
    PanelForm panelForm;
    int descriptionRow;    // 0: the item has no description line
    int descriptionWidth;  // the label is right-aligned in this many columns
    int helpColumn;
    // The last of the four shares row 23 with the prompt, so helpColumn has to leave room for the
    // prompt on its left.
    std::array<std::string_view, 4> help;  // rows 20 to 23
};

inline constexpr int SelectorHelpRow = 20;
inline constexpr std::string_view AcceptHelp = "<ENTER> Accept & Goto Main Menu";

// Kept in the order of the SelectorItem enumerators. A new item needs its enumerator and its
// record at the same position, and the array size raised.
inline constexpr std::array<SelectorLayout, 8> SelectorLayouts{{
    {
        .item = SelectorItem::AreaOfCity,
        .slot = AreaSlot,
        .choice = &SearchCriteria::AreaChoice,
        .table = &AreaChoices,
        .lineRows = {16, 0},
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
        .lineRows = {16, 0},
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
        .lineRows = {17, 0},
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
        .lineRows = {16, 0},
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
        .lineRows = {16, 0},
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
        .lineRows = {16, 17},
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
        .lineRows = {16, 17},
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
        .lineRows = {16, 0},
        .split = 9,
        .note = {8, " = Not Used"},
        .panelRow = 13,
        .panelForm = PanelForm::RightIn7,
        .descriptionRow = 0,
        .descriptionWidth = 0,
        .helpColumn = 46,
        .help = {"<L> Move Heat selector to left", "<R> Move Heat selector to Right",
                 "<C>lear Heat From Search", AcceptHelp},
    },
}};

// Indexes directly, without a search; the compile-time check below guarantees that the record
// found carries the item asked for.
constexpr const SelectorLayout& LayoutOf(SelectorItem item) {
    return SelectorLayouts[static_cast<std::size_t>(item)];
}

// Decides whether lineRows[1] is used at all; one-line items leave 0 there, which must not be
// taken for a screen row.
constexpr int LineCount(const SelectorLayout& layout) {
    return layout.split < layout.table->Count() ? 2 : 1;
}

// A selector line composed from its entries: each label at its column, blanks between, the line
// ending with the last label (or the note).
inline constexpr int SelectorLineWidth = 80;

// A fixed buffer in place of a string, so that whole lines can be built and checked during
// compilation.
struct ComposedLine {
    std::array<char, SelectorLineWidth> chars{};
    std::size_t length = 0;
    bool overlaps = false;  // a label fell on another one or past the line's end

    // Texts must arrive from left to right. After "ABC" at column 1 the length is 3, so a text at
    // column 4 may touch it, while one at column 3 starts at offset 2 and sets `overlaps`. Three
    // characters at column 78 just fit; four do not.
    constexpr void Put(int column, std::string_view text) {
        const auto start = static_cast<std::size_t>(column - 1);
        if (column < 1 || start + text.size() > chars.size() || start < length) overlaps = true;
        // Stops at the end of the buffer, so an overlong text is cut and flagged. A column below 1
        // wraps to a huge offset, and nothing is written for it.
        for (std::size_t i = 0; i < text.size() && start + i < chars.size(); ++i) {
            chars[start + i] = text[i];
        }
        length = std::max(length, std::min(start + text.size(), chars.size()));
    }
    // The view points into this object, so it must not outlive it; taking it from a temporary line
    // would leave it dangling.
    constexpr std::string_view Text() const { return {chars.data(), length}; }
};

constexpr ComposedLine ComposeLine(const SelectorLayout& layout, int line) {
    ComposedLine composed;
    // The array starts as zero characters; without the blanks, the gaps between labels would hold
    // those instead of spaces.
    composed.chars.fill(' ');
    const ChoiceTable& table = *layout.table;
    const int first = line == 0 ? 1 : layout.split + 1;
    const int last = line == 0 ? layout.split : table.Count();
    for (int entry = first; entry <= last; ++entry) {
        composed.Put(table.Entry(entry).column, table.Label(entry));
        // The note goes in between entries 1 and 2 to keep the left-to-right order that Put
        // requires. The heat note takes columns 8 to 18, so the first label must end by column 7
        // and the second start at 19 or later.
        if (line == 0 && entry == 1 && layout.note.column != 0) {
            composed.Put(layout.note.column, layout.note.text);
        }
    }
    return composed;
}

using ComposedLines = std::array<std::array<ComposedLine, 2>, SelectorLayouts.size()>;

// Built once at compile time and held in a constant of static lifetime, which is what keeps the
// views handed out by LineAt valid. The second line of a one-line item stays empty with length 0.
inline constexpr ComposedLines SelectorLineTexts = [] {
    ComposedLines lines{};
    for (const SelectorLayout& layout : SelectorLayouts) {
        for (int line = 0; line < LineCount(layout); ++line) {
            lines[static_cast<std::size_t>(layout.item)][static_cast<std::size_t>(line)] =
                ComposeLine(layout, line);
        }
    }
    return lines;
}();

// Selector line 0 or 1 of the layout: its row and its text, written at column 1.
constexpr SelectorLine LineAt(const SelectorLayout& layout, int line) {
    const auto index = static_cast<std::size_t>(line);
    return {layout.lineRows[index],
            SelectorLineTexts[static_cast<std::size_t>(layout.item)][index].Text()};
}

// The selector line that entry `entry` stands on.
constexpr SelectorLine LineOf(const SelectorLayout& layout, int entry) {
    // For the lot descriptions, split at 8, entry 8 is on row 16 and entry 9 on row 17.
    return LineAt(layout, entry <= layout.split ? 0 : 1);
}

// The limit is inclusive: a label of exactly descriptionWidth characters fits. Layouts without a
// description line have width 0, so the answer is useful only for those with one.
constexpr bool LabelsFitTheDescriptionField(const SelectorLayout& layout) {
    for (int entry = 1; entry <= layout.table->Count(); ++entry) {
        if (static_cast<int>(layout.table->Label(entry).size()) > layout.descriptionWidth) {
            return false;
        }
    }
    return true;
}

// Evaluated by the compiler, it checks what the editor takes for granted at run time: position
// equal to item, a usable split, labels that do not collide, and a description row exactly where
// the table has descriptions.
constexpr bool LayoutsAgreeWithTheirTables() {
    for (std::size_t i = 0; i < SelectorLayouts.size(); ++i) {
        const SelectorLayout& layout = SelectorLayouts[i];
        if (static_cast<std::size_t>(layout.item) != i) return false;
        // At least entry 1 must stand on the first line, and the split may not go past the table,
        // since ComposeLine reads every entry up to it.
        if (layout.split < 1 || layout.split > layout.table->Count()) return false;
        for (int line = 0; line < LineCount(layout); ++line) {
            if (SelectorLineTexts[i][static_cast<std::size_t>(line)].overlaps) return false;
        }
        if ((layout.descriptionRow != 0) != layout.table->HasDescriptions()) return false;
    }
    return true;
}

// A misplaced record, a bad split or a description mismatch stops the build here too, not only
// labels that collide. Look at all four checks when it fails.
static_assert(LayoutsAgreeWithTheirTables(),
              "the labels of each selector line must stand apart, in order, within 80 columns");

}  // namespace criteria
