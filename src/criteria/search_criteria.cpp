// Resetting and clearing the search items, and the clear-all question.
#include "criteria/search_criteria.h"

#include "criteria/main_menu.h"
#include "criteria/status_panel.h"
#include "screen/key_prompts.h"
#include "screen/screen.h"

namespace criteria {
namespace {

// Works on stored values alone. Both tests are needed because a range item has no choice pointer,
// while the reserved item has one and so also goes back to entry 1, the entry whose label
// ClearedShownValue gives.
void SetClearedValues() {
    for (const SearchItemRow& item : SearchItems) {
        if (item.IsRange()) item.editor.range->write(State.criteria, Range{0, 0});
        if (item.choice) State.criteria.*item.choice = 1;
    }
}

void SetClearedTexts() {
    for (const SearchItemRow& item : SearchItems) {
        // A range fills two consecutive slots: price takes 1 and 2, so the area item starts at 3.
        for (int v = 0; v < item.Slots(); ++v) {
            State.criteria.ShownValues[SlotOf(item.item) + v] =
                std::string(ClearedShownValue(item.item, v));
        }
    }
    // Slot numbers start at 1, hence the inclusive upper bound.
    for (int slot = 1; slot <= SlotCount; ++slot) State.criteria.ActiveFlags[slot] = false;
}

// The value fields of the status panel with every item cleared, and no mark.
void RepaintClearedPanel() {
    screen::UseRole(screen::Role::Normal);
    for (const SearchItemRow& item : SearchItems) screen::WriteAt(ItemRow(item.item), 2, " ");
    for (const SearchItemRow& item : SearchItems) {
        for (int v = 0; v < item.PanelValueCount(); ++v)
            WritePanelField(PanelFieldOf(item.item, v));
    }
}

// messageWidth must cover the whole message, or its tail stays on the screen after the key press.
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
    // The callback may be unset, so it is tested before the call.
    if (State.commands.forgetHomesFound) State.commands.forgetHomesFound();
    SetClearedTexts();
    // Comes after SetClearedTexts because a panel field carries a slot number, not its text.
    RepaintClearedPanel();
}

void ConfirmClearAll() {
    // Any key other than Y or N draws the question again and waits; nothing is cleared until Y.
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

// Goes by the flags alone, so a nonzero bound or a choice does not count by itself.
bool AnyItemActive() {
    for (int slot = 1; slot <= SlotCount; ++slot) {
        if (State.criteria.ActiveFlags[slot]) return true;
    }
    return false;
}

}  // namespace criteria
