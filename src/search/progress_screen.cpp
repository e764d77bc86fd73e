// The progress screen drawn before a scan and finished after it, as fixed texts at fixed places.
#include "search/progress_screen.h"

#include <charconv>
#include <string_view>

#include "screen/box_lines.h"
#include "screen/key_prompts.h"
#include "screen/screen.h"

namespace search {
namespace {

constexpr int BoxRows = 15;
constexpr int BoxRightEdge = 80;

constexpr std::string_view ProgressTitle = " Search Progress ";

// What both endings blank once their key has come; rows 16 to 21 are then blank.
void BlankBelowBox() {
    screen::WriteBlanks(20, 12, 25);
    screen::WriteBlanks(18, 51, 29);
    screen::WriteBlanks(16, 1, 79);
    screen::WriteBlanks(18, 15, 18);
}

}  // namespace

namespace {

// The box's title, a row for each search item with its label, and the bottom line.
std::array<std::string, 16> BuildProgressBoxLines() {
    std::array<std::string, 16> lines;
    lines[1] = screen::TabbedBoxTop(5, ProgressTitle, 5);
    lines[2] = screen::TabbedBoxTitle(5, ProgressTitle, 5);
    lines[3] = screen::TabbedBoxUnderTitle(5, ProgressTitle, 5);
    for (const criteria::SearchItemRow& item : criteria::SearchItems)
        lines[static_cast<std::size_t>(criteria::ItemRow(item.item))] =
            screen::BoxRow(item.progressLabel);
    lines[BoxRows] = screen::BoxBottom(29);
    return lines;
}

}  // namespace

const std::array<std::string, 16> ProgressBoxLines = BuildProgressBoxLines();

std::string CountText(std::int32_t count) {
    // Sixteen characters hold the longest value, the 11 of -2147483648, so the conversion cannot
    // run out of room; to_chars writes no terminator, hence the append up to `end`.
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, count).ptr;
    std::string text(" ");
    text.append(digits, end);
    text += ' ';
    return text;
}

void WriteCount(int row, std::int32_t count) {
    std::string text = CountText(count);
    // Columns 74 to 79 leave 6 characters: " 1234 " just fits, while " 12345 " is 7 long and loses
    // its last blank. Rows 16 and 18 lie below the box and take the full text.
    const auto room = static_cast<std::size_t>(BoxRightEdge - CountColumn);
    if (row <= BoxRows && text.size() > room) text.resize(room);
    screen::WriteAt(row, CountColumn, text);
}

void ShowSearchProgress() {
    for (int row = 1; row <= BoxRows; ++row)
        screen::WriteAt(row, ProgressBoxColumn, ProgressBoxLines[row]);
    // The 0 stands at column 74, where a count's leading blank later covers it. The scan writes
    // only counts that have changed from 0, so a total that never changes keeps this 0, and an
    // item's row in the box stays blank.
    screen::WriteAt(ExaminedRow, 51, "Total Homes On-line  - 0", screen::Role::Accent);
    screen::WriteAt(AllItemsRow, 1, "This must equal 1 or more to <V>iew homes --->",
                    screen::Role::Select);
    screen::WriteAt(AllItemsRow, 51, "Homes Matching All   - 0", screen::Role::Accent);
    screen::WriteAt(18, 16, "Search In Progress", screen::Role::Status);
    screen::WritePrompt(21, 7,
                        "Abort search and view homes found so far by pressing <Q>uit or {ESC}",
                        screen::Role::Normal);
}

void ShowSearchComplete() {
    // In the colour the scan set for its counts.
    screen::WriteAt(18, 15, "  Search Complete  ");
    screen::WriteAt(20, 12, screen::PressAnyKeyCapitals, screen::Role::Prompt);
    screen::WriteBlanks(21, 1, 79);
    screen::HideCursorAt(22, 1);
    screen::WaitAnyKey();
    BlankBelowBox();
}

void ShowSearchAborted() {
    screen::WriteBlanks(18, 16, 18);
    // The abort prompt starts at column 7, left of the message that follows, so the row is blanked
    // first.
    screen::WriteBlanks(21, 1, 79);
    screen::WriteAt(21, 12, "The Search has been aborted, press any key for main menu.",
                    screen::Role::Select);
    screen::WaitAnyKey();
    BlankBelowBox();
    // BlankBelowBox leaves row 21 alone, so the message is removed here.
    screen::WriteBlanks(21, 1, 79);
}

// The prompt under the notice, blanks before it writing over what stood there.
constexpr std::string_view NoItemPromptIndent = "                    ";
constexpr std::string_view NoItemPrompt =
    screen::Joined<NoItemPromptIndent, screen::PressAnyKeyCapitals>;

void ShowNoItemNotice() {
    screen::WriteAt(19, 9, "You must set at least one search item before searching database.",
                    screen::Role::Select);
    screen::SetColour(30, 0);  // blinking yellow on black on both kinds of monitor
    screen::HideCursorAt(21, 9);
    screen::WriteAt(21, 9, NoItemPrompt);
    screen::UseRole(screen::Role::Normal);
    screen::WaitAnyKey();
    screen::WriteBlanks(19, 9, 64);
    screen::WriteBlanks(21, 9, 45);
}

}  // namespace search
