// Random key runs through the two range editors and the eight selector editors: after every key,
// whatever it was, the item's fields keep their rules and the status panel and selector lines
// show exactly what the search items hold.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <random>
#include <string>

#include "criteria/main_menu.h"
#include "criteria/range_editor.h"
#include "criteria/search_criteria.h"
#include "criteria/selector_editor.h"
#include "criteria/status_panel.h"
#include "platform/system/process.h"
#include "platform/terminal/console.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/video.h"
#include "screen/screen.h"
#include "support/choice_texts.h"
#include "support/screen_colours.h"

namespace {

using platform::keyboard::Key;

using testsupport::colours::Select;
// The number of draws in RandomKeys, where runs of ENTER come on top. FirstProblem takes half of
// it as the least number of key waits.
constexpr int KeysPerRun = 4000;

std::string Cells(int row, int column, int width) {
    std::string text;
    for (int c = column; c < column + width; ++c) text += char(platform::CellAt(row, c).character);
    return text;
}

// Keys of every kind: the editors' own commands most often, then any printable character (the
// blank of an escape sequence among them), ENTER, ESC, the cursor keys and other extended keys.
std::deque<Key> RandomKeys(unsigned seed, const std::vector<Key>& commands,
                           bool enterRuns = false) {
    const std::vector<Key> extended{Key::Up,
                                    Key::Down,
                                    Key::Left,
                                    Key::Right,
                                    Key::Extended(platform::keyboard::ScanHome),
                                    Key::Extended(platform::keyboard::ScanPageDown),
                                    Key::Extended(platform::keyboard::ScanF1)};
    // The generator's output for a given seed is fixed by the C++ standard, and the remainders
    // below avoid the library's distributions, whose results may differ. A failing seed can thus
    // be run again with the same keys.
    std::mt19937 random(seed);
    std::deque<Key> keys;
    for (int i = 0; i < KeysPerRun; ++i) {
        // Now and then a long run of ENTER, which takes a range to its limits.
        if (enterRuns && random() % 40 == 0)
            keys.insert(keys.end(), 100 + random() % 400, Key::Enter);
        // Half of the draws are commands, a quarter printable characters, and a quarter the rest.
        // That last quarter is again half ENTER, with ESC and the extended keys sharing what
        // remains.
        switch (random() % 4) {
            case 0:
            case 1:
                keys.push_back(commands[random() % commands.size()]);
                break;
            case 2:
                // 32 plus 0 to 94 covers the blank to the tilde.
                keys.push_back(Key::Char(char(32 + random() % 95)));
                break;
            default:
                keys.push_back(random() % 2   ? Key::Enter
                               : random() % 2 ? Key::Esc
                                              : extended[random() % extended.size()]);
                break;
        }
    }
    return keys;
}

// Runs `editor` again and again on the headless screen until the keys run out, calling `check`
// at every key wait; returns the first problem it reported, with the key count.
std::string FirstProblem(const std::function<void()>& editor,
                         const std::function<std::string()>& check, std::deque<Key> keys) {
    // The screen and the criteria are global, so each run starts by setting them back; otherwise a
    // result would depend on the runs before it.
    screen::State.monitorKind = screen::Monitor::Color;
    screen::State.activeCommandSet = screen::CommandSet::ArrowSet;
    platform::ResetVideo();
    criteria::ResetCriteria();
    criteria::State.currentMainItem = 1;
    std::string first;
    int waits = 0;
    // The check runs while the editor waits for a key, when the effects of the keys before it are
    // on the screen. The first problem is kept and the run goes on, since later ones often just
    // follow from it.
    platform::console::OpenHeadlessConsole(std::move(keys), [&] {
        const std::string problem = check();
        if (first.empty() && !problem.empty())
            first = "at key wait " + std::to_string(waits) + ": " + problem;
        ++waits;
    });
    // An editor returns whenever a key leaves it and is started again at once. ProgramEnd is the
    // way out of the loop, once the keys are used up.
    try {
        for (;;) editor();
    } catch (const platform::ProgramEnd&) {
    }
    platform::console::CloseConsole();
    // Guards against an empty success: with fewer than 2000 waits the check would have seen too
    // little to count.
    if (first.empty() && waits < KeysPerRun / 2) first = "too few key waits";
    return first;
}

// The text with blanks in front of it up to `width` characters.
std::string RightAligned(const std::string& text, int width) {
    const auto size = static_cast<int>(text.size());
    // Text that is too long comes back uncut, so it cannot match a panel field of `width` cells
    // and the overflow is reported.
    return size >= width ? text : std::string(static_cast<std::size_t>(width - size), ' ') + text;
}

// The range editors.
struct RangeItem {
    const char* name;
    void (*run)();
    // Functions rather than member pointers, because the square feet fields are widened to the
    // 32-bit type that the price uses.
    std::int32_t (*min)();
    std::int32_t (*max)();
    // The slots index both ShownValues and ActiveFlags; the row and columns are those of the
    // status panel.
    int lowSlot, highSlot, row, lowColumn, highColumn, width;
    std::int32_t step, ceiling;
};

const RangeItem RangeItems[] = {
    {"price", criteria::RunPriceEditor, [] { return criteria::State.criteria.PriceMin; },
     [] { return criteria::State.criteria.PriceMax; }, 1, 2, 4, 25, 39, 7, 5000, 9950000},
    {"square feet", criteria::RunSquareFeetEditor,
     [] { return std::int32_t{criteria::State.criteria.SquareFeetMin}; },
     [] { return std::int32_t{criteria::State.criteria.SquareFeetMax}; }, 6, 7, 8, 24, 33, 5, 100,
     12900},
};

std::string RangeProblem(const RangeItem& item) {
    const std::int32_t min = item.min(), max = item.max();
    const std::string& low = criteria::State.criteria.ShownValues[item.lowSlot];
    const std::string& high = criteria::State.criteria.ShownValues[item.highSlot];
    const bool active = criteria::State.criteria.ActiveFlags[item.lowSlot];
    // The text must be the plain number, with no padding; the panel's blanks are added in the
    // comparison further down.
    if (low != std::to_string(min) || high != std::to_string(max)) return "shown values";
    if (criteria::State.criteria.ActiveFlags[item.highSlot] != active) return "flags differ";
    // Cleared means both ends are zero. A range with one end at zero counts as set, and then fails
    // the next test because its minimum lies below one step.
    const bool cleared = min == 0 && max == 0;
    if (cleared == active) return active ? "cleared but active" : "set but inactive";
    if (!cleared && (min < item.step || min > max || max > item.ceiling || min % item.step != 0 ||
                     max % item.step != 0)) {
        return "range " + std::to_string(min) + " to " + std::to_string(max);
    }
    // A price of 5000 must stand as three blanks and four digits in its seven cells, so digits
    // left over from a longer number are noticed.
    if (Cells(item.row, item.lowColumn, item.width) != RightAligned(low, item.width) ||
        Cells(item.row, item.highColumn, item.width) != RightAligned(high, item.width)) {
        return "panel shows " + Cells(item.row, 1, 47);
    }
    if ((Cells(item.row, 2, 1) == "*") != active) return "active mark";
    return "";
}

TEST(EditorKeyRuns, RangesKeepTheirRulesAfterEveryKey) {
    // ENTER is listed three times among seven to make it the likeliest command; the letters come
    // in both cases.
    const std::vector<Key> commands{Key::Up,    Key::Down,  Key::Char('u'), Key::Char('D'),
                                    Key::Enter, Key::Enter, Key::Enter};
    for (const RangeItem& item : RangeItems) {
        for (unsigned seed : {11u, 12u, 13u}) {
            EXPECT_EQ(
                FirstProblem(
                    item.run, [&] { return RangeProblem(item); }, RandomKeys(seed, commands, true)),
                "")
                << item.name << ", seed " << seed;
        }
    }
}

// The selector editors, checked against the texts written out in support/choice_texts.h.
std::string SelectorProblem(const testsupport::ListItemTexts& item) {
    // `choice` is a pointer to a member, so one function can check all the selector items.
    const int entry = criteria::State.criteria.*item.choice;
    const int count = static_cast<int>(item.choices.size());
    // Has to come before the lookup below, which would otherwise index outside the list.
    if (entry < 1 || entry > count) return "choice " + std::to_string(entry);
    const testsupport::ChoiceText& choice = item.choices[static_cast<std::size_t>(entry - 1)];
    if (criteria::State.criteria.ShownValues[item.slot] != choice.label) return "shown value";
    const bool active = criteria::State.criteria.ActiveFlags[item.slot];
    // Entry 1 is the unused choice, so an item is active exactly when another entry is chosen.
    if (active != (entry != 1)) return active ? "first entry but active" : "chosen but inactive";
    if (Cells(item.panelRow, 24, static_cast<int>(choice.panel.size())) != choice.panel)
        return "panel value";
    if ((Cells(item.panelRow, 2, 1) == "*") != active) return "active mark";
    // The selector stands on its entry and nowhere else on the selector lines.
    const int width = static_cast<int>(choice.label.size());
    if (Cells(choice.row, choice.column, width) != choice.label) return "selector label";
    // Counts highlighted cells across both selector lines. If the earlier choice kept its
    // highlight, the total would exceed the width of the current label.
    int selected = 0;
    for (int row = 16; row <= 17; ++row) {
        for (int c = 1; c <= 80; ++c) selected += platform::CellAt(row, c).attribute == Select;
    }
    if (selected != width) return "selector cells " + std::to_string(selected);
    if (item.descriptionRow != 0) {
        // Padding to the full 80 columns catches the tail of a longer description shown before.
        // The description itself may not exceed 80 characters, or the subtraction would wrap.
        const std::string rest(80 - choice.description.size(), ' ');
        if (Cells(item.descriptionRow, 1, 80) != choice.description + rest)
            return "description row: " + Cells(item.descriptionRow, 1, 80);
    }
    return "";
}

TEST(EditorKeyRuns, SelectorsKeepTheirChoiceInItsTableAfterEveryKey) {
    // The letter commands are given in upper and lower case, since both have to work.
    const std::vector<Key> commands{Key::Left,      Key::Right,     Key::Char('l'), Key::Char('R'),
                                    Key::Char('r'), Key::Char('c'), Key::Char('L')};
    for (const testsupport::ListItemTexts& item : testsupport::ListItems) {
        for (unsigned seed : {21u, 22u}) {
            EXPECT_EQ(
                FirstProblem([&] { criteria::RunSelectorEditor(item.item); },
                             [&] { return SelectorProblem(item); }, RandomKeys(seed, commands)),
                "")
                << item.name << ", seed " << seed;
        }
    }
}

}  // namespace
