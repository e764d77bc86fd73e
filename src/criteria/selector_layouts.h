// The constant layout of each list item set with the selector editor: where its selector lines
// stand (composed from the choice table's labels and columns), their split, the description line
// and the help block. What the item is (its slot, choice, table and panel field) is its row of
// SearchItems (criteria/search_items.h).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "criteria/choice_tables.h"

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

struct SelectorLayout {
    std::array<int, 2> lineRows;  // the second is used only when split < the table's Count()
    int split;                    // entries 1 to split stand on the first line
    LineNote note{};              // none on most lines
    int descriptionRow;           // 0: the item has no description line
    int descriptionWidth;         // the label is right-aligned in this many columns
    int helpColumn;
    std::array<std::string_view, 4> help;  // rows 20 to 23
};

inline constexpr int SelectorHelpRow = 20;
inline constexpr std::string_view AcceptHelp = "<ENTER> Accept & Goto Main Menu";

inline constexpr SelectorLayout AreaOfCitySelector{
    .lineRows = {16, 0},
    .split = 18,
    .descriptionRow = 18,
    .descriptionWidth = 3,
    .helpColumn = 49,
    .help = {"<L> Move Area selector to left", "<R> Move Area selector to Right",
             "<C>lear Area From Search", AcceptHelp},
};

inline constexpr SelectorLayout BedroomsSelector{
    .lineRows = {16, 0},
    .split = 7,
    .descriptionRow = 0,
    .descriptionWidth = 0,
    .helpColumn = 46,
    .help = {"<L> Move Bedroom selector to left", "<R> Move Bedroom selector to Right",
             "<C>lear Bedrooms From Search", AcceptHelp},
};

inline constexpr SelectorLayout BathsSelector{
    .lineRows = {17, 0},
    .split = 7,
    .descriptionRow = 0,
    .descriptionWidth = 0,
    .helpColumn = 46,
    .help = {"<L> Move Bath selector to left", "<R> Move Bath selector to Right",
             "<C>lear Bath From Search", AcceptHelp},
};

inline constexpr SelectorLayout GarageSizeSelector{
    .lineRows = {16, 0},
    .split = 5,
    .descriptionRow = 0,
    .descriptionWidth = 0,
    .helpColumn = 46,
    .help = {"<L> Move Gar. selector to left", "<R> Move Gar. selector to Right",
             "<C>lear Gar. From Search", AcceptHelp},
};

inline constexpr SelectorLayout LotSizeSelector{
    .lineRows = {16, 0},
    .split = 10,
    .descriptionRow = 18,
    .descriptionWidth = 8,
    .helpColumn = 46,
    .help = {"<L> Move Lot selector to left", "<R> Move Lot selector to Right",
             "<C>lear Lot From Search", AcceptHelp},
};

inline constexpr SelectorLayout LotDescriptionASelector{
    .lineRows = {16, 17},
    .split = 8,
    .descriptionRow = 19,
    .descriptionWidth = 7,
    .helpColumn = 46,
    .help = {"<L> Move Lot A selector to left", "<R> Move Lot A selector to Right",
             "<C>lear Lot A From Search", AcceptHelp},
};

inline constexpr SelectorLayout LotDescriptionBSelector{
    .lineRows = {16, 17},
    .split = 8,
    .descriptionRow = 19,
    .descriptionWidth = 7,
    .helpColumn = 46,
    .help = {"<L> Move Lot B selector to left", "<R> Move Lot B selector to Right",
             "<C>lear Lot B From Search", AcceptHelp},
};

inline constexpr SelectorLayout HeatTypeSelector{
    .lineRows = {16, 0},
    .split = 9,
    .note = {8, " = Not Used"},
    .descriptionRow = 0,
    .descriptionWidth = 0,
    .helpColumn = 46,
    .help = {"<L> Move Heat selector to left", "<R> Move Heat selector to Right",
             "<C>lear Heat From Search", AcceptHelp},
};

constexpr int LineCount(const SelectorLayout& layout, const ChoiceTable& table) {
    return layout.split < table.Count() ? 2 : 1;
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

constexpr ComposedLine ComposeLine(const SelectorLayout& layout, const ChoiceTable& table,
                                   int line) {
    ComposedLine composed;
    composed.chars.fill(' ');
    const int first = line == 0 ? 1 : layout.split + 1;
    const int last = line == 0 ? layout.split : table.Count();
    for (int entry = first; entry <= last; ++entry) {
        composed.Put(table.Entry(entry).column, table.Label(entry));
        if (line == 0 && entry == 1 && layout.note.column != 0) {
            composed.Put(layout.note.column, layout.note.text);
        }
    }
    return composed;
}

// Whether the layout fits its table: a split within the table, labels standing apart, in order,
// within 80 columns, and a description line, wide enough for every label, exactly when the
// table has descriptions.
constexpr bool LayoutFitsItsTable(const SelectorLayout& layout, const ChoiceTable& table) {
    if (layout.split < 1 || layout.split > table.Count()) return false;
    for (int line = 0; line < LineCount(layout, table); ++line) {
        if (ComposeLine(layout, table, line).overlaps) return false;
    }
    if ((layout.descriptionRow != 0) != table.HasDescriptions()) return false;
    for (int entry = 1; layout.descriptionRow != 0 && entry <= table.Count(); ++entry) {
        if (static_cast<int>(table.Label(entry).size()) > layout.descriptionWidth) return false;
    }
    return true;
}

}  // namespace criteria
