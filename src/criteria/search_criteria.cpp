// Resetting and clearing the search items, and the clear-all question.
#include "criteria/search_criteria.h"

#include "criteria/choice_tables.h"
#include "criteria/main_menu.h"
#include "screen/screen.h"

namespace criteria {
namespace {

void SetClearedValues() {
    Criteria.PriceMin = Criteria.PriceMax = 0;
    Criteria.SquareFeetMin = Criteria.SquareFeetMax = 0;
    Criteria.AreaChoice = Criteria.BedroomsChoice = Criteria.BathsChoice = 1;
    Criteria.GarageChoice = Criteria.LotSizeChoice = 1;
    Criteria.LotDescriptionAChoice = Criteria.LotDescriptionBChoice = 1;
    Criteria.HeatChoice = Criteria.FinancingChoice = 1;
}

void SetClearedTexts() {
    auto& shown = Criteria.ShownValues;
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
    for (int slot = 1; slot <= SlotCount; ++slot) Criteria.ActiveFlags[slot] = false;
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
    using namespace screen;
    WriteAt(row, column, message, Role::Select);
    WriteAt(19, 27, "Press any key to continue", Role::Select);
    HideCursorAt(20, 1);
    WaitAnyKey();
    WriteBlanks(row, column, messageWidth);
    WriteBlanks(19, 27, 25);
}

}  // namespace

void ResetCriteria() {
    SetClearedValues();
    SetClearedTexts();
}

void ClearAllItems() {
    SetClearedValues();
    if (Commands.forgetHomesFound) Commands.forgetHomesFound();
    SetClearedTexts();
    RepaintClearedPanel();
}

void ConfirmClearAll() {
    using namespace screen;
    for (;;) {
        WriteAt(18, 6, "Are You sure you want to clear all the search fields?   <Y>es   <N>o ",
                Role::Select);
        ShowCursorAt(18, 76);
        WaitForKey();
        if (IsLetter(LastKey, 'Y')) {
            ClearAllItems();
            WriteBlanks(18, 4, 77);
            AcknowledgeClear(17, 27, "Search fields now cleared", 25);
            return;
        }
        if (IsLetter(LastKey, 'N')) {
            WriteBlanks(18, 6, 73);
            AcknowledgeClear(17, 16, "Whew that was close! Search fields not deleted.", 48);
            return;
        }
    }
}

bool AnyItemActive() {
    for (int slot = 1; slot <= SlotCount; ++slot) {
        if (Criteria.ActiveFlags[slot]) return true;
    }
    return false;
}

}  // namespace criteria
