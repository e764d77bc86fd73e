// The constant choice tables of the list items: label, selector column and (for some tables)
// description of every entry, numbered from 1; the index file stores entry n as code n - 1.
#pragma once

#include <array>
#include <span>
#include <string_view>

namespace criteria {

struct Choice {
    std::string_view label;
    int column = 0;                // selector-line column of the label; 0: never selected
    std::string_view description;  // empty for tables without a description line
};

// Entry n of a table is choice n; entry 1 leaves its item out of the search.
struct ChoiceTable {
    std::string_view name;
    std::span<const Choice> entries;

    constexpr int Count() const { return static_cast<int>(entries.size()); }
    // `entry` from 1 to Count().
    constexpr const Choice& Entry(int entry) const { return entries[entry - 1]; }
    constexpr std::string_view Label(int entry) const { return Entry(entry).label; }
    // The entry with this label, 0 when there is none.
    constexpr int FindEntry(std::string_view label) const {
        for (int entry = 1; entry <= Count(); ++entry) {
            if (Label(entry) == label) return entry;
        }
        return 0;
    }
    constexpr bool HasDescriptions() const {
        return !entries.empty() && !Entry(1).description.empty();
    }
    // Whether an index record's code names an entry of this table (0 is entry 1, "none").
    constexpr bool IsStoredCode(int code) const { return code >= 0 && code < Count(); }
};

// The code an index record holds for entry `entry` (entry 1 has none: its 0 means "not set").
constexpr int StoredCode(int entry) { return entry - 1; }

inline constexpr std::array<Choice, 18> AreaChoiceEntries{{
    {"---", 1, "Cities will be displayed here when you hightlight an Area."},
    {"121", 5, "Coast Property, Oregon"},
    {"123", 9, "Mountain Property"},
    {"124", 13, "Central Oregon Property"},
    {"141", 17, "North Portland"},
    {"142", 21, "Northeast Portland"},
    {"143", 25, "Southeast Portland"},
    {"144", 29, "Gresham,Troutdale,Sandy"},
    {"145", 33, "Milwaukie,Oak Grove,Gladstone,Mt Scott,Happy Valley,Sunnyside,Clackamas"},
    {"146", 37, "Oregon City,Beavercreek"},
    {"147", 41, "Lake Oswego,West Linn"},
    {"148", 45, "West Portland"},
    {"149", 49, "Northwest Portland"},
    {"150", 53, "Beaverton,Aloha"},
    {"151", 57, "Tigard,Tualatin,Sherwood,Wilsonville"},
    {"152", 61, "Hillsboro,Forest Grove"},
    {"155", 65, "Columbia County"},
    {"156", 69, "Yamhill County"},
}};

inline constexpr std::array<Choice, 7> BedroomsChoiceEntries{{
    {"- Dont Use", 3, {}},
    {"1 Bedroom", 15, {}},
    {"2 Bedroom", 26, {}},
    {"3 Bedroom", 37, {}},
    {"4 Bedroom", 48, {}},
    {"5 Bedroom", 59, {}},
    {"6 Bedroom", 70, {}},
}};

inline constexpr std::array<Choice, 7> BathsChoiceEntries{{
    {"-.- Don't Use", 1, {}},
    {"1.0", 16, {}},
    {"1.5", 23, {}},
    {"2.0", 30, {}},
    {"2.5", 37, {}},
    {"3.0", 44, {}},
    {"4.0", 51, {}},
}};

inline constexpr std::array<Choice, 5> GarageChoiceEntries{{
    {"- Don't Use", 18, {}},
    {"1 Car", 33, {}},
    {"2 Car", 42, {}},
    {"3 Car", 51, {}},
    {"4 Car", 60, {}},
}};

inline constexpr std::array<Choice, 10> LotSizeChoiceEntries{{
    {"--------", 1, "Pick this if you dont want the lot size included in the search."},
    {"5000SF", 11, "Up to 5,000 square foot lot."},
    {"10000SF", 19, "From 5,000 to 10,000 square foot lot."},
    {"20000SF", 28, "From 10,000 to 20,000 square foot lot. 1/2 acre = 21,780 SQFT."},
    {"1AC", 37, "From 20,000 square feet to 1 acre."},
    {"3AC", 42, "From 1 acre to 3 acres."},
    {"5AC", 47, "From 3 acres to 5 acres."},
    {"10AC", 52, "From 5 acres to 10 acres."},
    {"20AC", 58, "From 10 acres to 20 acres."},
    {"20AC+", 64, "More than 20 acres."},
}};

// Entries 1 to 8 stand on the first selector line, 9 to 16 on the second.
inline constexpr std::array<Choice, 16> LotDescriptionChoiceEntries{{
    {"-------", 4, "Pick this if you dont want the lot desc. included in the search."},
    {"Busline", 14, "Home is located on a city busline."},
    {"Corner", 24, "Home is located on a corner lot."},
    {"Culdsac", 34, "Home is located in a culdesac."},
    {"Golfcse", 44, "Home is located on a golf course."},
    {"Hilly", 54, "Home is located on a hilly lot."},
    {"LakeFrn", 62, "Home with lake frontage."},
    {"Level", 72, "Home is located on a level lot."},
    {"Private", 4, "Home is located in a private setting."},
    {"RiverFn", 14, "Home with river frontage."},
    {"Seclded", 24, "Home is secluded."},
    {"Sloped", 34, "Lot is sloped."},
    {"Trees", 44, "Lot has trees, usualy many if an agent has used this desciption."},
    {"View", 54, "View from home or lot."},
    {"Waterfn", 62, "Water frontage, could be lake,river,creek,pond,etc."},
    {"Wooded", 72, "Wooded lot, usualy lots of trees."},
}};

inline constexpr std::array<Choice, 9> HeatChoiceEntries{{
    {"-------", 1, {}},
    {"Elect", 21, {}},
    {"Gas", 29, {}},
    {"Oil", 35, {}},
    {"Solar", 41, {}},
    {"Wood", 49, {}},
    {"Propane", 56, {}},
    {"Other", 66, {}},
    {"None", 74, {}},
}};

// No screen selects a financing choice: the table names the index record's financing codes.
inline constexpr std::array<Choice, 14> FinancingChoiceEntries{{
    {"-------", 0, {}},
    {"Assmp", 0, {}},
    {"Blind", 0, {}},
    {"Call-AG", 0, {}},
    {"Cash", 0, {}},
    {"Cntract", 0, {}},
    {"Conv", 0, {}},
    {"FHA", 0, {}},
    {"Low-Inc", 0, {}},
    {"Other", 0, {}},
    {"Owner", 0, {}},
    {"SGI", 0, {}},
    {"Trade", 0, {}},
    {"VA", 0, {}},
}};

inline constexpr ChoiceTable AreaChoices{"AreaChoices", AreaChoiceEntries};
inline constexpr ChoiceTable BedroomsChoices{"BedroomsChoices", BedroomsChoiceEntries};
inline constexpr ChoiceTable BathsChoices{"BathsChoices", BathsChoiceEntries};
inline constexpr ChoiceTable GarageChoices{"GarageChoices", GarageChoiceEntries};
inline constexpr ChoiceTable LotSizeChoices{"LotSizeChoices", LotSizeChoiceEntries};
inline constexpr ChoiceTable LotDescriptionChoices{"LotDescriptionChoices",
                                                   LotDescriptionChoiceEntries};
inline constexpr ChoiceTable HeatChoices{"HeatChoices", HeatChoiceEntries};
inline constexpr ChoiceTable FinancingChoices{"FinancingChoices", FinancingChoiceEntries};

inline constexpr std::array<const ChoiceTable*, 8> AllChoiceTables{
    &AreaChoices,    &BedroomsChoices,       &BathsChoices, &GarageChoices,
    &LotSizeChoices, &LotDescriptionChoices, &HeatChoices,  &FinancingChoices,
};

// The table with this name (as in ChoiceTable::name), nullptr when there is none.
constexpr const ChoiceTable* FindChoiceTable(std::string_view name) {
    for (const ChoiceTable* table : AllChoiceTables) {
        if (table->name == name) return table;
    }
    return nullptr;
}

}  // namespace criteria
