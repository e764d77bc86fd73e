// Resetting and clearing the search items, and the clear-all question.
#include "criteria/search_criteria.h"

#include "criteria/choice_tables.h"
#include "criteria/main_menu.h"
#include "screen/key_prompts.h"
#include "screen/screen.h"

namespace criteria {
namespace {

void SetClearedValues() {
    State.criteria.PriceMin = State.criteria.PriceMax = 0;
    State.criteria.SquareFeetMin = State.criteria.SquareFeetMax = 0;
    State.criteria.AreaChoice = State.criteria.BedroomsChoice = State.criteria.BathsChoice = 1;
    State.criteria.GarageChoice = State.criteria.LotSizeChoice = 1;
    State.criteria.LotDescriptionAChoice = State.criteria.LotDescriptionBChoice = 1;
    State.criteria.HeatChoice = State.criteria.FinancingChoice = 1;
}

void SetClearedTexts() {
    auto& shown = State.criteria.ShownValues;
    shown[PriceLowSlot] = shown[PriceHighSlot] = "      0";
    shown[SquareFeetLowSlot] = shown[SquareFeetHighSlot] = "    0";
    shown[AreaSlot] = std::string(AreaChoices.Label(1));
    shown[BedroomsSlot] = std::string(BedroomsChoices.Label(1));
    shown[BathsSlot] = std::string(BathsChoices.Label(1));
    shown[GarageSlot] = std::string(GarageChoices.Label(1));
    shown[LotSizeSlot] = std::string(LotSizeChoices.Label(1));
    shown[LotDescriptionASlot] = std::string(LotDescriptionChoices.Label(1));
    shown[LotDescriptionBSlot] = std::string(LotDescriptionChoices.Label(1));
    shown[HeatSlot] = std::string(HeatChoices.Label(1));
    shown[FinancingSlot] = std::string(FinancingChoices.Label(1));
    for (int slot = 1; slot <= SlotCount; ++slot) State.criteria.ActiveFlags[slot] = false;
}

struct ClearedField {
    int row;
    int column;
    const char* text;
};

// The value fields of the status panel as drawn with every item cleared.
constexpr ClearedField ClearedFields[] = {
    {4, 25, "      0"},   {4, 39, "      0"},  {8, 24, "    0"},    {8, 33, "    0"},
    {5, 24, "---"},       {6, 24, "-"},        {7, 24, "-.-"},      {9, 24, "-"},
    {10, 24, "--------"}, {11, 24, "-------"}, {12, 24, "-------"}, {13, 24, "-------"},
    {14, 24, "-------"},
};

void RepaintClearedPanel() {
    screen::UseRole(screen::Role::Normal);
    for (int row = 4; row <= 14; ++row) screen::WriteAt(row, 2, " ");
    for (const ClearedField& field : ClearedFields) {
        screen::WriteAt(field.row, field.column, field.text);
    }
}

void AcknowledgeClear(int row, int column, const char* message, int messageWidth) {
    screen::WriteAt(row, column, message, screen::Role::Select);
    screen::WriteAt(19, 27, screen::PressAnyKey, screen::Role::Select);
    screen::HideCursorAt(20, 1);
    screen::WaitAnyKey();
    screen::WriteBlanks(row, column, messageWidth);
    screen::WriteBlanks(19, 27, 25);
}

}  // namespace

void ResetCriteria() {
    SetClearedValues();
    SetClearedTexts();
}

void ClearAllItems() {
    SetClearedValues();
    if (State.commands.forgetHomesFound) State.commands.forgetHomesFound();
    SetClearedTexts();
    RepaintClearedPanel();
}

void ConfirmClearAll() {
    for (;;) {
        screen::WriteAt(18, 6,
                        "Are You sure you want to clear all the search fields?   <Y>es   <N>o ",
                        screen::Role::Select);
        screen::ShowCursorAt(18, 76);
        const screen::Key key = screen::WaitForKey();
        if (key.IsLetter('Y')) {
            ClearAllItems();
            screen::WriteBlanks(18, 4, 77);
            AcknowledgeClear(17, 27, "Search fields now cleared", 25);
            return;
        }
        if (key.IsLetter('N')) {
            screen::WriteBlanks(18, 6, 73);
            AcknowledgeClear(17, 16, "Whew that was close! Search fields not deleted.", 48);
            return;
        }
    }
}

bool AnyItemActive() {
    for (int slot = 1; slot <= SlotCount; ++slot) {
        if (State.criteria.ActiveFlags[slot]) return true;
    }
    return false;
}

}  // namespace criteria
