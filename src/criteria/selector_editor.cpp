// The selector editor: a highlight moved left and right along an item's choices below the
// status panel, every move stored at once; the item's layout and choices come from its row of
// SearchItems.
#include "criteria/selector_editor.h"

#include <array>
#include <cstddef>
#include <cstdint>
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

using screen::PromptRow;
// The main menu's prompt line is blanked whole when the editor starts: in the letter wording it
// runs to column 79, past the end of the help block at column 46.
constexpr int MainPromptWidth = 79;

int Length(std::string_view text) { return static_cast<int>(text.size()); }

// The selector lines of every list item, composed once.
using ComposedLines = std::array<std::array<ComposedLine, 2>, SearchItemCount>;

// Built at compile time, so an item number outside the array would fail to compile. The array has
// static storage, which lets LineAt hand out string views into it that stay valid for the whole
// run.
constexpr ComposedLines SelectorLineTexts = [] {
    ComposedLines lines{};
    for (const SearchItemRow& item : SearchItems) {
        // Only rows of the selector kind have their layout dereferenced; the other items keep
        // lines of length 0.
        if (item.editor.kind != EditorKind::Selector) continue;
        const SelectorLayout& layout = *item.editor.selector;
        for (int line = 0; line < LineCount(layout, *item.choices); ++line) {
            lines[static_cast<std::size_t>(item.item)][static_cast<std::size_t>(line)] =
                ComposeLine(layout, *item.choices, line);
        }
    }
    return lines;
}();

// The item being edited: its layout, its choice and the choice's table, its slot and its field
// on the status panel.
struct Selector {
    // Also the item's index into SelectorLineTexts.
    SearchItem item;
    const SelectorLayout& layout;
    const ChoiceTable& table;
    // A pointer to member, so one editor can read and write whichever choice field of
    // SearchCriteria belongs to the item.
    std::int16_t SearchCriteria::*choice;
    PanelField panel;
};

// Dereferences the row's layout and choice table unchecked, so the item must be one set with the
// selector editor. Value field 0 is the one panel field this editor writes.
Selector SelectorOf(SearchItem item) {
    const SearchItemRow& row = RowOf(item);
    return {item, *row.editor.selector, *row.choices, row.choice, PanelFieldOf(item, 0)};
}

int LineCount(const Selector& selector) { return LineCount(selector.layout, selector.table); }

// Selector line 0 or 1: its row and its text, written at column 1.
SelectorLine LineAt(const Selector& selector, int line) {
    const auto index = static_cast<std::size_t>(line);
    return {selector.layout.lineRows[index],
            SelectorLineTexts[static_cast<std::size_t>(selector.item)][index].Text()};
}

// The selector line that entry `entry` stands on.
SelectorLine LineOf(const Selector& selector, int entry) {
    // With a split of 8, entry 8 stands on the first line and entry 9 on the second.
    return LineAt(selector, entry <= selector.layout.split ? 0 : 1);
}

std::string_view LabelOf(const Selector& selector, int entry) {
    return selector.table.Label(entry);
}

bool HasDescriptionLine(const SelectorLayout& layout) { return layout.descriptionRow != 0; }

// Writes the label over its own place in the composed line, since both take the column from the
// table. Only the colour changes, so moving the highlight needs no redraw of the line.
void WriteAtEntry(const Selector& selector, int entry, screen::Role role) {
    screen::WriteAt(LineOf(selector, entry).row, selector.table.Entry(entry).column,
                    LabelOf(selector, entry), role);
}

void WritePanelValue(const Selector& selector, int entry, screen::Role role) {
    screen::WriteAt(selector.panel.row, selector.panel.column,
                    InPanelForm(LabelOf(selector, entry), selector.panel.form), role);
}

// The description line: the label right-aligned in its field, then from the column after the
// field " = " and the description.
std::string DescriptionField(const Selector& selector, int entry) {
    // The fixed width keeps the " = " still while labels change: in a field of 3, a one-character
    // label gets two blanks in front and the tail starts at column 4.
    return RightIn(LabelOf(selector, entry), selector.layout.descriptionWidth);
}

std::string DescriptionTail(const Selector& selector, int entry) {
    return " = " + std::string(selector.table.Entry(entry).description);
}

// Shows the entry in up to three places: description line, selector line and panel field. The
// description tail is given no role, so it takes the colour set now.
void ShowChoice(const Selector& selector, int entry) {
    const SelectorLayout& layout = selector.layout;
    if (HasDescriptionLine(layout)) {
        screen::WriteAt(layout.descriptionRow, 1, DescriptionField(selector, entry),
                        screen::Role::Select);
        screen::WriteAt(layout.descriptionRow, layout.descriptionWidth + 1,
                        DescriptionTail(selector, entry));
    }
    WriteAtEntry(selector, entry, screen::Role::Select);
    WritePanelValue(selector, entry, screen::Role::Select);
}

// Needs the entry being left, because the width to blank comes from that entry's description: a
// field of 7, " = " and a description of 10 characters make 20 columns. The panel field is left
// for ShowChoice to overwrite.
void LeaveChoice(const Selector& selector, int entry) {
    const SelectorLayout& layout = selector.layout;
    WriteAtEntry(selector, entry, screen::Role::Normal);
    if (HasDescriptionLine(layout)) {
        screen::WriteBlanks(layout.descriptionRow, 1,
                            layout.descriptionWidth + Length(DescriptionTail(selector, entry)));
    }
}

// Keeps choice, shown text and active flag in step. Entry 1 stands for no choice, so it alone
// leaves the item inactive. The whole label is stored; shortening or aligning it for the panel
// happens when it is written.
void StoreChoice(const Selector& selector, int entry) {
    State.criteria.*selector.choice = static_cast<std::int16_t>(entry);
    State.criteria.ShownValues[selector.panel.slot] = std::string(LabelOf(selector, entry));
    State.criteria.ActiveFlags[selector.panel.slot] = entry != 1;
}

// The order matters: LeaveChoice must see the old entry, and StoreChoice must run before the
// active mark is drawn from the flag it sets. The caller's entry is changed through the reference.
void MoveTo(const Selector& selector, int& entry, int next) {
    LeaveChoice(selector, entry);
    entry = next;
    StoreChoice(selector, entry);
    WriteActiveMark(selector.panel.row, State.criteria.ActiveFlags[selector.panel.slot]);
    ShowChoice(selector, entry);
}

// Called again after the command sets are toggled, writing the new wording over the old.
void SelectorPrompt() {
    if (screen::State.activeCommandSet == screen::CommandSet::LetterSet) {
        screen::WritePrompt(screen::PromptRow, 1, "Press <L>eft <R>ight <C> {ENTER} or <B>ack");
    } else {
        screen::WritePrompt(screen::PromptRow, 1,
                            "Press {<---}  {--->} <C>lear {ENTER} or {ESC}   ");
    }
}

// The message ends at column 39, left of the help block on the same rows, so blanking it
// afterwards leaves the help intact. The key that dismisses it is not handled as a command.
void ShowInvalidCommand() {
    screen::WriteAt(20, 1, "Sorry, you did not type a valid Command", screen::Role::Select);
    screen::WriteAt(21, 8, screen::PressAnyKey, screen::Role::Prompt);
    screen::HideCursorAt(screen::PromptRow, 44);
    screen::WaitAnyKey();
    screen::WriteBlanks(20, 1, 39);
    screen::WriteBlanks(21, 8, 25);
}

// Normal is set first because the selector lines and help are written without a role. ShowChoice
// comes last, as its highlight lies on top of the plain selector line.
void Start(const Selector& selector, int entry) {
    const SelectorLayout& layout = selector.layout;
    screen::UseRole(screen::Role::Normal);
    screen::WriteBlanks(screen::PromptRow, 1, MainPromptWidth);
    for (int line = 0; line < LineCount(selector); ++line) {
        screen::WriteAt(LineAt(selector, line).row, 1, LineAt(selector, line).text);
    }
    SelectorPrompt();
    for (int i = 0; i < 4; ++i)
        screen::WriteAt(SelectorHelpRow + i, layout.helpColumn, layout.help[i]);
    ShowChoice(selector, entry);
}

// Stores nothing, as each move already did. The panel value stays, changed from the Select colour
// to Normal, while the rows used below the panel are blanked.
void Finish(const Selector& selector, int entry) {
    const SelectorLayout& layout = selector.layout;
    WritePanelValue(selector, entry, screen::Role::Normal);
    for (int line = 0; line < LineCount(selector); ++line) {
        screen::WriteBlanks(LineAt(selector, line).row, 1, Length(LineAt(selector, line).text));
    }
    if (HasDescriptionLine(layout)) screen::WriteBlanks(layout.descriptionRow, 1, 79);
    screen::WriteBlanks(screen::PromptRow, 1, 41);
    for (int i = 0; i < 4; ++i) {
        screen::WriteBlanks(SelectorHelpRow + i, layout.helpColumn, Length(layout.help[i]));
    }
}

// Handles one key; false when it finishes the editor.
bool HandleKey(const Selector& selector, int& entry, screen::Key key) {
    // Moves wrap around: with five entries, left from 1 goes to 5 and right from 5 goes to 1.
    const int count = selector.table.Count();
    if (key == screen::Key::Left || key.IsLetter('L')) {
        MoveTo(selector, entry, entry == 1 ? count : entry - 1);
    } else if (key == screen::Key::Right || key.IsLetter('R')) {
        MoveTo(selector, entry, entry == count ? 1 : entry + 1);
    } else if (key.IsLetter('C')) {
        MoveTo(selector, entry, 1);
    } else if (key == screen::Key::Enter || key == screen::Key::Esc || key.IsLetter('B')) {
        // Enter, Esc and B all end the editor alike; none of them restores the choice it started
        // with.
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

void RunSelectorEditor(SearchItem item) {
    const Selector selector = SelectorOf(item);
    // Starts from the stored choice, which must lie between 1 and the table's count.
    int entry = State.criteria.*selector.choice;
    Start(selector, entry);
    do {
        screen::HideCursorAt(screen::PromptRow, 1);
    } while (HandleKey(selector, entry, screen::WaitForKey()));
    Finish(selector, entry);
}

}  // namespace criteria
