// The scan keeps its counts in MatchCounts and brings the progress screen up to date with them
// before every poll of the keyboard, before the terminal may be flushed and at the end, so that
// the screen then shows just what writing each changed count after each record would show.
#include "search/search.h"

#include <array>
#include <cstdint>

#include "criteria/main_menu.h"
#include "criteria/search_criteria.h"
#include "database/catalog.h"
#include "database/listing_files.h"
#include "frame/ending.h"
#include "platform/keyboard.h"
#include "platform/terminal.h"
#include "screen/screen.h"
#include "search/index_reader.h"
#include "search/match_list.h"
#include "search/match_rules.h"
#include "search/progress_screen.h"

namespace search {
namespace {

struct ScanState {
    ActiveRules rules;
    std::int32_t examined = 0;
    // The counts as the screen shows them: MatchCounts entries 1 to 14, and the homes examined.
    std::array<std::int32_t, MatchCountSlots + 1> shownMatches{};
    std::int32_t shownExamined = 0;
};

void ShowCount(int row, std::int32_t count, std::int32_t& shown) {
    if (count == shown) return;
    WriteCount(row, count);
    shown = count;
}

// Writes every count that changed since it was last written, in the order the scan counts them.
void ShowCounts(ScanState& scan) {
    for (int i = 0; i < scan.rules.count; ++i) {
        const ActiveRule& rule = scan.rules.rules[static_cast<std::size_t>(i)];
        ShowCount(rule.countRow, MatchCounts[rule.slot], scan.shownMatches[rule.slot]);
    }
    ShowCount(AllItemsRow, MatchCounts[AllItemsCount], scan.shownMatches[AllItemsCount]);
    ShowCount(ExaminedRow, scan.examined, scan.shownExamined);
}

void CountRecord(ScanState& scan, const database::IndexRecord& record, std::int32_t recordNumber) {
    if (!CountMatches(scan.rules, record, MatchCounts)) return;
    const int position = ++MatchCounts[AllItemsCount];
    if (position <= MatchListCapacity)
        MatchList[position] = static_cast<std::int16_t>(recordNumber);
}

// One poll of the keyboard: true for "Q", "q" or ESC; any other key is used up; a hang-up ends
// the program.
bool AbortKeyPressed() {
    const platform::keyboard::KeyRead read = platform::keyboard::PollKey();
    if (read.status == platform::keyboard::KeyStatus::HungUp) frame::Ending();
    if (read.status != platform::keyboard::KeyStatus::Key) return false;
    return read.key == "Q" || read.key == "q" || read.key == screen::EscKey;
}

// After the record in hand: the screen brought up to date, the terminal flushed when due, the
// keyboard polled. True when the user stopped the scan.
bool CheckIn(ScanState& scan) {
    ShowCounts(scan);
    platform::terminal::FlushIfDue();
    return AbortKeyPressed();
}

bool CheckInDue(std::int32_t examined) { return examined % KeyPollInterval == 1; }

}  // namespace

void ScanIndex() {
    screen::TitleText();
    ScanState scan;
    scan.rules = ActivateRules(criteria::Criteria);
    screen::HideCursorAt(22, 1);
    MatchCounts.fill(0);
    ScanAborted = false;
    OpenIndexReader(database::DatabaseCatalog.entries[database::CurrentDatabase].FileName);
    std::int32_t recordNumber = 2;
    database::IndexRecord record;
    bool more = ReadScanRecord(recordNumber, record);
    while (more) {
        CountRecord(scan, record, recordNumber);
        scan.examined = recordNumber - 1;
        more =
            recordNumber < database::HighestRecordNumber && ReadScanRecord(++recordNumber, record);
        if (CheckInDue(scan.examined) && CheckIn(scan)) {
            ScanAborted = true;
            ShowSearchAborted();
            break;
        }
    }
    CloseIndexReader();
    if (!ScanAborted) ShowCounts(scan);
    platform::terminal::Flush();
}

void RunSearch() {
    if (!criteria::AnyItemActive()) {
        ShowNoItemNotice();
    } else {
        ShowSearchProgress();
        ScanIndex();
        if (!ScanAborted) ShowSearchComplete();
        criteria::RestoreMenuBox();
    }
    screen::HideCursorAt(22, 1);
}

}  // namespace search
