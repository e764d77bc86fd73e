// The texts of the eight list items as the screens must show them, written out entry by entry:
// each choice's label, where it stands on the selector lines, what the status panel shows for it
// and its description line. Tests compare the screens with these rows, never with the
// program's own tables.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "criteria/search_criteria.h"
#include "criteria/selector_editor.h"

namespace testsupport {

// Holds the expected screen texts of the list items as plain data: one row for each item and,
// inside it, one entry for each of its choices. An item row ties a member of SearchCriteria to the
// screen places where that choice becomes visible, and its entries give the exact text for each
// place. Rows and columns count from 1. The texts are the expected values themselves, so blanks
// and odd spellings count: change one only together with what the screen has to show.
struct ChoiceText {
    // Written without padding, unlike panel: the lot size entry "5000SF" has the panel text "
    // 5000SF". It can also be longer than the panel text, as "1 Bedroom" is, whose panel shows
    // just "1".
    std::string label;
    int row;                  // the selector line it stands on
    // Each column is given outright because the gaps between labels are not uniform. In the lot
    // size item "10000SF" starts at 19 and fills 19 to 25, and the next label starts at 28; "1AC"
    // at 37 fills 37 to 39, and the next starts at 42.
    int column;               // its first column there
    // Leading blanks are part of the text, since they right-align short values within the item's
    // panel width. "    10AC" is eight characters from column 24, so its first visible character
    // stands at column 28. Trimming it would move the expected text to the left.
    std::string panel;        // at column 24 of the item's status panel row
    // Where there is one, it begins with the panel text, leading blanks included, followed by " =
    // ". So " Corner" gives " Corner = Home is located on a corner lot.", and a change to the
    // panel text of such an entry has to be made here too.
    std::string description;  // the whole description line (without trailing blanks), or ""
};

// One list item with everything a test needs to set its choice and find it again on the screen.
// The rows below are brace-initialized by position, so a member added, removed or moved here must
// be changed in every row in the same way; slot, panelRow and descriptionRow are all int, and
// swapping two of them would still compile.
struct ListItemTexts {
    // Letters only, so it can go unchanged into the name of a parameterized test case.
    const char* name;
    criteria::SearchItem item;
    // A pointer to a member, not to a value: it needs a SearchCriteria object, as in
    // criteria.*(item.choice), and so one loop over the table can reach a different field for each
    // item.
    std::int16_t criteria::SearchCriteria::*choice;
    int slot;
    // Not a fixed distance from slot: slots 3 to 5 go with rows 5 to 7, but slots 8 to 12 with
    // rows 9 to 13. Neither can be computed from the other by one offset.
    int panelRow;
    // Rows count from 1, so 0 cannot be a real one; test for it before reading a row. The items
    // with 0 have "" as the description of each entry. The others use 18 when their choices fill
    // one selector line and 19 when they fill two.
    int descriptionRow;               // 0: none
    // Entry n is at index n - 1: area entry 2, "121", is choices[1]. Entry 1 is the choice made of
    // dashes that leaves the item unused. The order therefore carries meaning, and inserting an
    // entry renumbers those after it.
    std::vector<ChoiceText> choices;  // entry 1 first
};

// The rows for LotDescriptionA and LotDescriptionB repeat the same sixteen entries and differ only
// in name, item, member, slot and panel row, so a change to one list usually belongs in the other.
// Being inline, the table is one object shared by all the sources that include it.
inline const std::vector<ListItemTexts> ListItems{
    {"AreaOfCity",
     criteria::SearchItem::AreaOfCity,
     &criteria::SearchCriteria::AreaChoice,
     3,
     5,
     18,
     {
         {"---", 16, 1, "---", "--- = Cities will be displayed here when you hightlight an Area."},
         {"121", 16, 5, "121", "121 = Coast Property, Oregon"},
         {"123", 16, 9, "123", "123 = Mountain Property"},
         {"124", 16, 13, "124", "124 = Central Oregon Property"},
         {"141", 16, 17, "141", "141 = North Portland"},
         {"142", 16, 21, "142", "142 = Northeast Portland"},
         {"143", 16, 25, "143", "143 = Southeast Portland"},
         {"144", 16, 29, "144", "144 = Gresham,Troutdale,Sandy"},
         {"145", 16, 33, "145",
          "145 = Milwaukie,Oak Grove,Gladstone,Mt Scott,Happy Valley,Sunnyside,Clackamas"},
         {"146", 16, 37, "146", "146 = Oregon City,Beavercreek"},
         {"147", 16, 41, "147", "147 = Lake Oswego,West Linn"},
         {"148", 16, 45, "148", "148 = West Portland"},
         {"149", 16, 49, "149", "149 = Northwest Portland"},
         {"150", 16, 53, "150", "150 = Beaverton,Aloha"},
         {"151", 16, 57, "151", "151 = Tigard,Tualatin,Sherwood,Wilsonville"},
         {"152", 16, 61, "152", "152 = Hillsboro,Forest Grove"},
         {"155", 16, 65, "155", "155 = Columbia County"},
         {"156", 16, 69, "156", "156 = Yamhill County"},
     }},
    {"Bedrooms",
     criteria::SearchItem::Bedrooms,
     &criteria::SearchCriteria::BedroomsChoice,
     4,
     6,
     0,
     {
         {"- Dont Use", 16, 3, "-", ""},
         {"1 Bedroom", 16, 15, "1", ""},
         {"2 Bedroom", 16, 26, "2", ""},
         {"3 Bedroom", 16, 37, "3", ""},
         {"4 Bedroom", 16, 48, "4", ""},
         {"5 Bedroom", 16, 59, "5", ""},
         {"6 Bedroom", 16, 70, "6", ""},
     }},
    {"Baths",
     criteria::SearchItem::Baths,
     &criteria::SearchCriteria::BathsChoice,
     5,
     7,
     0,
     {
         {"-.- Don't Use", 17, 1, "-.-", ""},
         {"1.0", 17, 16, "1.0", ""},
         {"1.5", 17, 23, "1.5", ""},
         {"2.0", 17, 30, "2.0", ""},
         {"2.5", 17, 37, "2.5", ""},
         {"3.0", 17, 44, "3.0", ""},
         {"4.0", 17, 51, "4.0", ""},
     }},
    {"GarageSize",
     criteria::SearchItem::GarageSize,
     &criteria::SearchCriteria::GarageChoice,
     8,
     9,
     0,
     {
         {"- Don't Use", 16, 18, "-", ""},
         {"1 Car", 16, 33, "1", ""},
         {"2 Car", 16, 42, "2", ""},
         {"3 Car", 16, 51, "3", ""},
         {"4 Car", 16, 60, "4", ""},
     }},
    {"LotSize",
     criteria::SearchItem::LotSize,
     &criteria::SearchCriteria::LotSizeChoice,
     9,
     10,
     18,
     {
         {"--------", 16, 1, "--------",
          "-------- = Pick this if you dont want the lot size included in the search."},
         {"5000SF", 16, 11, "  5000SF", "  5000SF = Up to 5,000 square foot lot."},
         {"10000SF", 16, 19, " 10000SF", " 10000SF = From 5,000 to 10,000 square foot lot."},
         {"20000SF", 16, 28, " 20000SF",
          " 20000SF = From 10,000 to 20,000 square foot lot. 1/2 acre = 21,780 SQFT."},
         {"1AC", 16, 37, "     1AC", "     1AC = From 20,000 square feet to 1 acre."},
         {"3AC", 16, 42, "     3AC", "     3AC = From 1 acre to 3 acres."},
         {"5AC", 16, 47, "     5AC", "     5AC = From 3 acres to 5 acres."},
         {"10AC", 16, 52, "    10AC", "    10AC = From 5 acres to 10 acres."},
         {"20AC", 16, 58, "    20AC", "    20AC = From 10 acres to 20 acres."},
         {"20AC+", 16, 64, "   20AC+", "   20AC+ = More than 20 acres."},
     }},
    {"LotDescriptionA",
     criteria::SearchItem::LotDescriptionA,
     &criteria::SearchCriteria::LotDescriptionAChoice,
     10,
     11,
     19,
     {
         {"-------", 16, 4, "-------",
          "------- = Pick this if you dont want the lot desc. included in the search."},
         {"Busline", 16, 14, "Busline", "Busline = Home is located on a city busline."},
         {"Corner", 16, 24, " Corner", " Corner = Home is located on a corner lot."},
         {"Culdsac", 16, 34, "Culdsac", "Culdsac = Home is located in a culdesac."},
         {"Golfcse", 16, 44, "Golfcse", "Golfcse = Home is located on a golf course."},
         {"Hilly", 16, 54, "  Hilly", "  Hilly = Home is located on a hilly lot."},
         {"LakeFrn", 16, 62, "LakeFrn", "LakeFrn = Home with lake frontage."},
         {"Level", 16, 72, "  Level", "  Level = Home is located on a level lot."},
         {"Private", 17, 4, "Private", "Private = Home is located in a private setting."},
         {"RiverFn", 17, 14, "RiverFn", "RiverFn = Home with river frontage."},
         {"Seclded", 17, 24, "Seclded", "Seclded = Home is secluded."},
         {"Sloped", 17, 34, " Sloped", " Sloped = Lot is sloped."},
         {"Trees", 17, 44, "  Trees",
          "  Trees = Lot has trees, usualy many if an agent has used this desciption."},
         {"View", 17, 54, "   View", "   View = View from home or lot."},
         {"Waterfn", 17, 62, "Waterfn",
          "Waterfn = Water frontage, could be lake,river,creek,pond,etc."},
         {"Wooded", 17, 72, " Wooded", " Wooded = Wooded lot, usualy lots of trees."},
     }},
    {"LotDescriptionB",
     criteria::SearchItem::LotDescriptionB,
     &criteria::SearchCriteria::LotDescriptionBChoice,
     11,
     12,
     19,
     {
         {"-------", 16, 4, "-------",
          "------- = Pick this if you dont want the lot desc. included in the search."},
         {"Busline", 16, 14, "Busline", "Busline = Home is located on a city busline."},
         {"Corner", 16, 24, " Corner", " Corner = Home is located on a corner lot."},
         {"Culdsac", 16, 34, "Culdsac", "Culdsac = Home is located in a culdesac."},
         {"Golfcse", 16, 44, "Golfcse", "Golfcse = Home is located on a golf course."},
         {"Hilly", 16, 54, "  Hilly", "  Hilly = Home is located on a hilly lot."},
         {"LakeFrn", 16, 62, "LakeFrn", "LakeFrn = Home with lake frontage."},
         {"Level", 16, 72, "  Level", "  Level = Home is located on a level lot."},
         {"Private", 17, 4, "Private", "Private = Home is located in a private setting."},
         {"RiverFn", 17, 14, "RiverFn", "RiverFn = Home with river frontage."},
         {"Seclded", 17, 24, "Seclded", "Seclded = Home is secluded."},
         {"Sloped", 17, 34, " Sloped", " Sloped = Lot is sloped."},
         {"Trees", 17, 44, "  Trees",
          "  Trees = Lot has trees, usualy many if an agent has used this desciption."},
         {"View", 17, 54, "   View", "   View = View from home or lot."},
         {"Waterfn", 17, 62, "Waterfn",
          "Waterfn = Water frontage, could be lake,river,creek,pond,etc."},
         {"Wooded", 17, 72, " Wooded", " Wooded = Wooded lot, usualy lots of trees."},
     }},
    {"HeatType",
     criteria::SearchItem::HeatType,
     &criteria::SearchCriteria::HeatChoice,
     12,
     13,
     0,
     {
         {"-------", 16, 1, "-------", ""},
         {"Elect", 16, 21, "  Elect", ""},
         {"Gas", 16, 29, "    Gas", ""},
         {"Oil", 16, 35, "    Oil", ""},
         {"Solar", 16, 41, "  Solar", ""},
         {"Wood", 16, 49, "   Wood", ""},
         {"Propane", 16, 56, "Propane", ""},
         {"Other", 16, 66, "  Other", ""},
         {"None", 16, 74, "   None", ""},
     }},
};

}  // namespace testsupport
