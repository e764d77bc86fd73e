// Tests of the choice tables: labels at their columns make up the selector lines, stored codes
// and label lookup.
#include "criteria/choice_tables.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace criteria {
namespace {

// The selector line drawn from entries `first` to `last`: each label at its column.
std::string SelectorLine(const ChoiceTable& table, int first, int last) {
    std::string line;
    for (int entry = first; entry <= last; ++entry) {
        const Choice& choice = table.Entry(entry);
        // Columns count from 1, so a label at column 5 needs 4 characters before it. resize also
        // shortens: a label that ran into the next one's column would be cut, and the comparison
        // would show it.
        line.resize(static_cast<std::size_t>(choice.column - 1), ' ');
        line += choice.label;
    }
    return line;
}

TEST(ChoiceTablesTest, LabelsAtTheirColumnsMakeTheSelectorLines) {
    // LotDescriptionChoices appears twice because its 16 entries fill two selector lines of eight.
    const struct {
        const ChoiceTable& table;
        int first;
        int last;
        std::string_view line;
    } cases[] = {
        {AreaChoices, 1, 18,
         "--- 121 123 124 141 142 143 144 145 146 147 148 149 150 151 152 155 156"},
        {BedroomsChoices, 1, 7,
         "  - Dont Use  1 Bedroom  2 Bedroom  3 Bedroom  4 Bedroom  5 Bedroom  6 Bedroom"},
        {BathsChoices, 1, 7, "-.- Don't Use  1.0    1.5    2.0    2.5    3.0    4.0"},
        {GarageChoices, 1, 5, "                 - Don't Use    1 Car    2 Car    3 Car    4 Car"},
        {LotSizeChoices, 1, 10,
         "--------  5000SF  10000SF  20000SF  1AC  3AC  5AC  10AC  20AC  20AC+"},
        {LotDescriptionChoices, 1, 8,
         "   -------   Busline   Corner    Culdsac   Golfcse   Hilly   LakeFrn   Level"},
        {LotDescriptionChoices, 9, 16,
         "   Private   RiverFn   Seclded   Sloped    Trees     View    Waterfn   Wooded"},
    };
    for (const auto& c : cases) EXPECT_EQ(SelectorLine(c.table, c.first, c.last), c.line);

    // Heat's line carries " = Not Used" after its first label.
    std::string heat = SelectorLine(HeatChoices, 1, 9);
    // The first label takes indexes 0 to 6. The words are 11 characters long and replace 11
    // blanks, so the later labels keep their columns.
    heat.replace(7, 11, " = Not Used");
    EXPECT_EQ(heat,
              "------- = Not Used  Elect   Gas   Oil   Solar   Wood   Propane   Other   None");
}

TEST(ChoiceTablesTest, StoredCodeIsTheEntryLessOne) {
    // Entries count from 1 and the unused choice comes first, so "3 Bedroom" is entry 4 and is
    // stored as 3.
    EXPECT_EQ(StoredCode(BedroomsChoices.FindEntry("3 Bedroom")), 3);
    EXPECT_EQ(StoredCode(GarageChoices.FindEntry("3 Car")), 3);
    EXPECT_EQ(StoredCode(BathsChoices.FindEntry("2.5")), 4);
    EXPECT_EQ(StoredCode(LotDescriptionChoices.FindEntry("View")), 13);
    // Entry 0 means that the label was not found; it cannot be mistaken for a real entry.
    EXPECT_EQ(LotDescriptionChoices.FindEntry("Nowhere"), 0);
}

TEST(ChoiceTablesTest, LabelsAreUniqueAndOnlyThreeTablesDescribeTheirEntries) {
    std::set<std::string_view> described;
    for (const ChoiceTable* table : AllChoiceTables) {
        std::set<std::string_view> labels;
        for (const Choice& choice : table->entries) {
            // insert reports false in `second` for a label that is already in the set.
            EXPECT_TRUE(labels.insert(choice.label).second) << table->name << " " << choice.label;
            // Descriptions are all or nothing within a table: one blank among filled ones fails,
            // as does one filled among blanks.
            EXPECT_EQ(choice.description.empty(), !table->HasDescriptions()) << choice.label;
        }
        if (table->HasDescriptions()) described.insert(table->name);
        // Compares addresses, so two tables sharing a name would fail here.
        EXPECT_EQ(FindChoiceTable(table->name), table);
    }
    EXPECT_EQ(described, (std::set<std::string_view>{"AreaChoices", "LotSizeChoices",
                                                     "LotDescriptionChoices"}));
}

}  // namespace
}  // namespace criteria
