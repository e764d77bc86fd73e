// The builder's columns of the index record's fields, taken from the record's table: how each
// column's value reaches its field, the choice table of its codes, and which every home needs.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "criteria/choice_tables.h"
#include "database/listing_files.h"

namespace mkdb {

// How a column's value reaches the index record.
enum class Meaning {
    Price,    // a whole number of dollars
    Count,    // a whole number that fits the home record's field too
    Baths,    // a number of baths, stored as its bath class
    LotArea,  // the lot's area in square feet, stored as its lot-size class
    Label,    // a label of the field's choice table, stored as its code
};

struct IndexColumn {
    database::IndexField field = database::IndexField::Price;
    std::string_view name;  // the column's
    Meaning meaning = Meaning::Label;
    const criteria::ChoiceTable* table = nullptr;  // the table of the field's codes
    bool required = false;                         // every home needs one

    constexpr const database::IndexFieldLayout& Layout() const { return database::LayoutOf(field); }
};

// The lot size is the one code the builder works out from a measure (the lot's area) instead of
// reading its label.
inline constexpr database::IndexField LotClassField = database::IndexField::LotSize;

constexpr Meaning MeaningOf(database::IndexField field) {
    const database::IndexFieldLayout& layout = database::LayoutOf(field);
    switch (layout.Type()) {
        case database::IndexType::Int32:
            return Meaning::Price;
        case database::IndexType::Real32:
            return Meaning::Baths;
        case database::IndexType::Int16:
            break;
    }
    if (!layout.HoldsCode()) return Meaning::Count;
    return field == LotClassField ? Meaning::LotArea : Meaning::Label;
}

// Every home needs a price and an area.
constexpr bool IsRequired(database::IndexField field) {
    return field == database::IndexField::Price || field == database::IndexField::Area;
}

// In the index record's order.
inline constexpr std::array<IndexColumn, database::IndexFieldCount> IndexColumns = [] {
    std::array<IndexColumn, database::IndexFieldCount> columns{};
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const auto field = static_cast<database::IndexField>(i);
        const database::IndexFieldLayout& layout = database::LayoutOf(field);
        columns[i] = {field, layout.column, MeaningOf(field),
                      criteria::FindChoiceTable(layout.choices), IsRequired(field)};
    }
    return columns;
}();

// Each field that holds a code names a choice table there is (by names: the sanitizers' builds
// do not compare addresses at compile time).
constexpr bool CodesHaveTheirTables() {
    for (const IndexColumn& column : IndexColumns) {
        if (!column.Layout().HoldsCode()) continue;
        bool found = false;
        for (const criteria::ChoiceTable* table : criteria::AllChoiceTables)
            found = found || table->name == column.Layout().choices;
        if (!found) return false;
    }
    return true;
}
static_assert(CodesHaveTheirTables());

// The column of that name, nullptr when no index field has it.
constexpr const IndexColumn* FindIndexColumn(std::string_view name) {
    for (const IndexColumn& column : IndexColumns) {
        if (column.name == name) return &column;
    }
    return nullptr;
}

}  // namespace mkdb
