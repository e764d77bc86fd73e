// The criteria subsystem's state in one place: the search items, the main menu's highlighted
// item and the commands handed in. One assignment (State = {}, then ResetCriteria for the
// cleared texts) sets it afresh; the screens write criteria::State.criteria and the like.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace criteria {

inline constexpr int SlotCount = 13;

// The slots of the search items (CriteriaSlot 1 to 13, numbered by SearchItems in
// criteria/search_items.h), each with an active flag and a shown value.
struct SearchCriteria {
    std::array<bool, SlotCount + 1> ActiveFlags{};       // 1 to 13
    std::array<std::string, SlotCount + 1> ShownValues;  // 1 to 13
    std::int32_t PriceMin = 0;
    std::int32_t PriceMax = 0;
    std::int16_t SquareFeetMin = 0;
    std::int16_t SquareFeetMax = 0;
    std::int16_t AreaChoice = 1;
    std::int16_t BedroomsChoice = 1;
    std::int16_t BathsChoice = 1;
    std::int16_t GarageChoice = 1;
    std::int16_t LotSizeChoice = 1;
    std::int16_t LotDescriptionAChoice = 1;
    std::int16_t LotDescriptionBChoice = 1;
    std::int16_t HeatChoice = 1;
    std::int16_t FinancingChoice = 1;
};

// The commands of items 1 and 2, carried out by the search and the viewers and handed in at
// start-up; with them the forgetting of the homes found, when every item is cleared. A command
// not handed in does nothing.
struct MainMenuCommands {
    void (*searchDatabase)() = nullptr;
    void (*viewHomesFound)() = nullptr;
    void (*forgetHomesFound)() = nullptr;
};

// The main menu's commands around the search items, numbered by their place in the menu table:
// the four above the items; the search items follow from FirstSearchMenuItem, and "Clear All
// Items" comes last (criteria/main_menu.h).
enum MainItem : std::int16_t {
    SearchDatabaseItem = 1,
    ViewHomesFoundItem = 2,
    HelpfulHintsItem = 3,
    QuitToDatabaseMenuItem = 4,
    FirstSearchMenuItem = 5,
};

struct CriteriaState {
    SearchCriteria criteria;
    // A MainItem; set to SearchDatabaseItem each time a database is opened.
    std::int16_t currentMainItem = SearchDatabaseItem;
    MainMenuCommands commands;
};

inline CriteriaState State;

}  // namespace criteria
