// The scan keeps its counts in MatchCounts and brings the progress screen up to date with them
// before every poll of the keyboard, before the terminal may be flushed, when a key stops it and
// at the end, so that the screen then shows just what writing each changed count after each
// record would show. Keys already waiting are taken one a record, as a poll after each would.
#include "search/search.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "criteria/main_menu.h"
#include "criteria/search_criteria.h"
#include "database/catalog.h"
#include "database/listing_files.h"
#include "platform/keyboard.h"
#include "platform/process.h"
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
    // The counts of the scan so far (MatchCounts entries 1 to 14) and the homes examined; they
    // reach MatchCounts and the screen at each check-in and at the end.
    ScanCounts counts{};
    std::int32_t examined = 0;
    // The counts as the screen shows them.
    ScanCounts shown{};
    std::int32_t shownExamined = 0;
};

void ShowCount(int row, std::int32_t count, std::int32_t& shown) {
    if (count == shown) return;
    WriteCount(row, count);
    shown = count;
}

// Brings MatchCounts up to date and writes every count that changed since it was last written,
// in the order the scan counts them.
void ShowCounts(ScanState& scan) {
    for (int slot = 1; slot <= MatchCountSlots; ++slot)
        State.matchCounts[slot] = static_cast<std::int16_t>(scan.counts[slot]);
    for (int i = 0; i < scan.rules.count; ++i) {
        const ActiveRule& rule = scan.rules.rules[static_cast<std::size_t>(i)];
        ShowCount(CountRow(rule.slot), scan.counts[rule.slot], scan.shown[rule.slot]);
    }
    ShowCount(AllItemsRow, scan.counts[AllItemsEntry], scan.shown[AllItemsEntry]);
    ShowCount(ExaminedRow, scan.examined, scan.shownExamined);
}

// Counts one record. The record number is written at the next free place of the list whether or
// not the home meets every item, and the list grows by one place only when it does: whether a
// home meets every item is close to a coin toss, and this way the loop does not branch on it.
// Places past the list's length hold no meaning (they also keep numbers of earlier searches).
void CountRecord(ScanState& scan, const char* bytes, std::int32_t recordNumber) {
    const database::IndexRecord record = database::UnpackIndexRecord(bytes);
    const bool all = CountMatches(scan.rules, record, scan.counts);
    const std::int32_t listed = scan.counts[AllItemsEntry];
    if (listed < MatchListCapacity)
        State.matchList[static_cast<std::size_t>(listed + 1)] =
            static_cast<std::int16_t>(recordNumber);
    scan.counts[AllItemsEntry] = listed + all;
}

// A key from the keyboard: true for "Q", "q" or ESC; any other key is used up; a hang-up ends
// the program (the index reader closed first).
bool IsAbortKey(const platform::keyboard::KeyRead& read) {
    if (read.status == platform::keyboard::KeyStatus::HungUp) {
        CloseIndexReader();
        platform::EndProgram(0);
    }
    if (read.status != platform::keyboard::KeyStatus::Key) return false;
    return read.key.IsLetter('Q') || read.key == screen::Key::Esc;
}

// After the record in hand: the screen brought up to date, the terminal flushed when due, what
// the line holds read into the key queue, the keyboard polled. True when the user stopped the
// scan.
bool CheckIn(ScanState& scan) {
    ShowCounts(scan);
    platform::terminal::FlushIfDue();
    platform::keyboard::ReadWaitingInput();
    return IsAbortKey(platform::keyboard::PollKey());
}

// After every other record: a key already in the queue is taken, one a record, as a poll after
// each record would take it (the line itself is read only at check-ins). True when it stopped
// the scan, whose counts the screen then shows.
bool QueuedKeyStops(ScanState& scan) {
    if (!IsAbortKey(platform::keyboard::QueuedKey())) return false;
    ShowCounts(scan);
    return true;
}

bool CheckInDue(std::int32_t examined) { return examined % KeyPollInterval == 1; }

// Examines records from 2 to the end of the file or record 32767, whichever comes first, a
// block of raw records at a time. True when the user stopped the scan.
bool ExamineRecords(ScanState& scan) {
    std::int32_t recordNumber = 2;
    const char* bytes = nullptr;
    while (recordNumber <= database::HighestRecordNumber) {
        const int held = ScanRecordsAt(recordNumber, bytes);
        if (held == 0) return false;
        const std::int32_t last = std::min(recordNumber + held - 1, database::HighestRecordNumber);
        for (; recordNumber <= last; ++recordNumber, bytes += database::IndexRecordLength) {
            CountRecord(scan, bytes, recordNumber);
            scan.examined = recordNumber - 1;
            if (CheckInDue(scan.examined)) {
                if (CheckIn(scan)) return true;
            } else if (platform::keyboard::KeyMayBeQueued() && QueuedKeyStops(scan)) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

void ScanIndex() {
    // The counts reach screen memory only at check-ins; no other flush may show them between.
    const platform::terminal::FlushHold hold;
    // The counts written during the scan, and "Search Complete" after it, take this colour.
    screen::UseRole(screen::Role::Title);
    ScanState scan;
    scan.rules = ActivateRules(criteria::State.criteria);
    screen::HideCursorAt(22, 1);
    State.matchCounts.fill(0);
    OpenIndexReader();
    platform::keyboard::ReadWaitingInput();  // keys typed ahead are taken from the first record on
    State.scanAborted = ExamineRecords(scan);
    CloseIndexReader();
    if (State.scanAborted) {
        ShowSearchAborted();
    } else {
        ShowCounts(scan);
    }
    platform::terminal::Flush();
}

void RunSearch() {
    if (!criteria::AnyItemActive()) {
        ShowNoItemNotice();
    } else {
        ShowSearchProgress();
        ++State.searchesRun;
        ScanIndex();
        if (!State.scanAborted) ShowSearchComplete();
        criteria::RestoreMenuBox();
    }
    screen::HideCursorAt(22, 1);
}

}  // namespace search
