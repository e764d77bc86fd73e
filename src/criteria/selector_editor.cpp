// The selector editor: a highlight moved left and right along an item's choices below the
// status panel, every move stored at once; the item's layout comes from SelectorLayouts.
#include "criteria/selector_editor.h"

#include <string>
#include <string_view>

#include "criteria/choice_tables.h"
#include "criteria/search_criteria.h"
#include "criteria/selector_layouts.h"
#include "criteria/status_panel.h"
#include "screen/key_prompts.h"
#include "screen/screen.h"

namespace criteria {
namespace {

constexpr int PanelColumn = 24;
using screen::PromptRow;
// The main menu's prompt line is blanked whole when the editor starts: in the letter wording it
// runs to column 79, past the end of the help block at column 46.
constexpr int MainPromptWidth = 79;

int Length(std::string_view text) { return static_cast<int>(text.size()); }

std::string_view LabelOf(const SelectorLayout& layout, int entry) {
    return layout.table->Label(entry);
}

bool HasDescriptionLine(const SelectorLayout& layout) { return layout.descriptionRow != 0; }

void WriteAtEntry(const SelectorLayout& layout, int entry, screen::Role role) {
    screen::WriteAt(LineOf(layout, entry).row, layout.table->Entry(entry).column,
                    LabelOf(layout, entry), role);
}

void WritePanelValue(const SelectorLayout& layout, int entry, screen::Role role) {
    screen::WriteAt(layout.panelRow, PanelColumn,
                    InPanelForm(LabelOf(layout, entry), layout.panelForm), role);
}

// The description line: the label right-aligned in its field, then from the column after the
// field " = " and the description.
std::string DescriptionField(const SelectorLayout& layout, int entry) {
    return RightIn(LabelOf(layout, entry), layout.descriptionWidth);
}

std::string DescriptionTail(const SelectorLayout& layout, int entry) {
    return " = " + std::string(layout.table->Entry(entry).description);
}

void ShowChoice(const SelectorLayout& layout, int entry) {
    if (HasDescriptionLine(layout)) {
        screen::WriteAt(layout.descriptionRow, 1, DescriptionField(layout, entry),
                        screen::Role::Select);
        screen::WriteAt(layout.descriptionRow, layout.descriptionWidth + 1,
                        DescriptionTail(layout, entry));
    }
    WriteAtEntry(layout, entry, screen::Role::Select);
    WritePanelValue(layout, entry, screen::Role::Select);
}

void LeaveChoice(const SelectorLayout& layout, int entry) {
    WriteAtEntry(layout, entry, screen::Role::Normal);
    if (HasDescriptionLine(layout)) {
        screen::WriteBlanks(layout.descriptionRow, 1,
                            layout.descriptionWidth + Length(DescriptionTail(layout, entry)));
    }
}

void StoreChoice(const SelectorLayout& layout, int entry) {
    State.criteria.*layout.choice = static_cast<std::int16_t>(entry);
    State.criteria.ShownValues[layout.slot] = std::string(LabelOf(layout, entry));
    State.criteria.ActiveFlags[layout.slot] = entry != 1;
}

void MoveTo(const SelectorLayout& layout, int& entry, int next) {
    LeaveChoice(layout, entry);
    entry = next;
    StoreChoice(layout, entry);
    WriteActiveMark(layout.panelRow, State.criteria.ActiveFlags[layout.slot]);
    ShowChoice(layout, entry);
}

void SelectorPrompt() {
    if (screen::State.activeCommandSet == screen::CommandSet::LetterSet) {
        screen::WritePrompt(screen::PromptRow, 1, "Press <L>eft <R>ight <C> {ENTER} or <B>ack");
    } else {
        screen::WritePrompt(screen::PromptRow, 1,
                            "Press {<---}  {--->} <C>lear {ENTER} or {ESC}   ");
    }
}

void ShowInvalidCommand() {
    screen::WriteAt(20, 1, "Sorry, you did not type a valid Command", screen::Role::Select);
    screen::WriteAt(21, 8, screen::PressAnyKey, screen::Role::Prompt);
    screen::HideCursorAt(screen::PromptRow, 44);
    screen::WaitAnyKey();
    screen::WriteBlanks(20, 1, 39);
    screen::WriteBlanks(21, 8, 25);
}

void Start(const SelectorLayout& layout, int entry) {
    screen::UseRole(screen::Role::Normal);
    screen::WriteBlanks(screen::PromptRow, 1, MainPromptWidth);
    for (int line = 0; line < LineCount(layout); ++line) {
        screen::WriteAt(LineAt(layout, line).row, 1, LineAt(layout, line).text);
    }
    SelectorPrompt();
    for (int i = 0; i < 4; ++i)
        screen::WriteAt(SelectorHelpRow + i, layout.helpColumn, layout.help[i]);
    ShowChoice(layout, entry);
}

void Finish(const SelectorLayout& layout, int entry) {
    WritePanelValue(layout, entry, screen::Role::Normal);
    for (int line = 0; line < LineCount(layout); ++line) {
        screen::WriteBlanks(LineAt(layout, line).row, 1, Length(LineAt(layout, line).text));
    }
    if (HasDescriptionLine(layout)) screen::WriteBlanks(layout.descriptionRow, 1, 79);
    screen::WriteBlanks(screen::PromptRow, 1, 41);
    for (int i = 0; i < 4; ++i) {
        screen::WriteBlanks(SelectorHelpRow + i, layout.helpColumn, Length(layout.help[i]));
    }
}

// Handles one key; false when it finishes the editor.
bool HandleKey(const SelectorLayout& layout, int& entry, screen::Key key) {
    const int count = layout.table->Count();
    if (key == screen::Key::Left || key.IsLetter('L')) {
        MoveTo(layout, entry, entry == 1 ? count : entry - 1);
    } else if (key == screen::Key::Right || key.IsLetter('R')) {
        MoveTo(layout, entry, entry == count ? 1 : entry + 1);
    } else if (key.IsLetter('C')) {
        MoveTo(layout, entry, 1);
    } else if (key == screen::Key::Enter || key == screen::Key::Esc || key.IsLetter('B')) {
        return false;
    } else if (key.IsLetter('T')) {
        screen::ToggleCommandSet();
        SelectorPrompt();
    } else {
        ShowInvalidCommand();
    }
    return true;
}

}  // namespace

void RunSelectorEditor(SelectorItem item) {
    const SelectorLayout& layout = LayoutOf(item);
    int entry = State.criteria.*layout.choice;
    Start(layout, entry);
    do {
        screen::HideCursorAt(screen::PromptRow, 1);
    } while (HandleKey(layout, entry, screen::WaitForKey()));
    Finish(layout, entry);
}

}  // namespace criteria
