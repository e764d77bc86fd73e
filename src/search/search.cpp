// The scan keeps its counts in MatchCounts and brings the progress screen up to date with them
// before every poll of the keyboard, before the terminal may be flushed, when a key stops it and
// at the end, so that the screen then shows just what writing each changed count after each
// record would show. Keys already waiting are taken one a record, as a poll after each would.
#include "search/search.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "criteria/main_menu.h"
#include "criteria/search_criteria.h"
#include "database/catalog.h"
#include "database/listing_files.h"
#include "platform/system/process.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/terminal.h"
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
    // The records of a segment of a run (never more than a run has), the homes meeting every
    // item first.
    std::array<std::int16_t, KeyPollInterval> segmentList;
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

// The first record from `recordNumber` on after which the scan checks in: the first record
// examined (record 2), then every 1024th.
std::int32_t NextCheckIn(std::int32_t recordNumber) {
    const std::int32_t past = (recordNumber - 2) % KeyPollInterval;
    return past == 0 ? recordNumber : recordNumber + KeyPollInterval - past;
}

// The rules a record meets as the bits of a mask, the rules in the order they are tested (the
// price, baths, then the rules of 16-bit fields in table order) from the highest bit in use
// down to bit 0.
constexpr int MaskCount = 1 << MatchRuleCount;

// The counts of a run of records, one lane of 11 bits a rule, five lanes a word: a lane holds
// more records than a run has (a run never spans a check-in), and the two words stay in
// registers whatever the number of rules.
constexpr int LaneBits = 11;
constexpr int LanesPerWord = 5;
static_assert(KeyPollInterval < (1 << LaneBits) && 2 * LanesPerWord >= MatchRuleCount);

struct LaneCounts {
    std::uint64_t low = 0;   // bits 0 to 4
    std::uint64_t high = 0;  // bits 5 to 9
};

// For each mask, one in the lane of each rule it holds.
constexpr std::array<LaneCounts, MaskCount> MaskLanes = [] {
    std::array<LaneCounts, MaskCount> lanes{};
    for (int mask = 0; mask < MaskCount; ++mask) {
        for (int bit = 0; bit < MatchRuleCount; ++bit) {
            if (((mask >> bit) & 1) == 0) continue;
            std::uint64_t& word = bit < LanesPerWord ? lanes[mask].low : lanes[mask].high;
            word |= std::uint64_t{1} << (bit % LanesPerWord * LaneBits);
        }
    }
    return lanes;
}();

std::int32_t Lane(const LaneCounts& counts, int bit) {
    const std::uint64_t word = bit < LanesPerWord ? counts.low : counts.high;
    return static_cast<std::int32_t>((word >> (bit % LanesPerWord * LaneBits)) &
                                     ((1u << LaneBits) - 1));
}

void AddLaneCounts(ScanState& scan, const LaneCounts counts) {
    const ActiveRules& rules = scan.rules;
    int bit = int{rules.priceActive} + int{rules.bathsActive} + rules.shortCount;
    if (rules.priceActive) scan.counts[rules.price.slot] += Lane(counts, --bit);
    if (rules.bathsActive) scan.counts[rules.baths.slot] += Lane(counts, --bit);
    for (int i = 0; i < rules.shortCount; ++i)
        scan.counts[rules.shortFields[static_cast<std::size_t>(i)].slot] += Lane(counts, --bit);
}

// The rules of one search as a loop over records uses them: whether the price and baths are
// in use is a template parameter of the loop, and so is the number of rules of 16-bit fields.
template <bool PriceActive, bool BathsActive, int ShortRules>
class RecordTest {
  public:
    static constexpr int Rules = int{PriceActive} + int{BathsActive} + ShortRules;

    explicit RecordTest(const ActiveRules& rules) : price_(rules.price), bathsLow_(rules.bathsLow) {
        std::copy_n(rules.shortFields.begin(), ShortRules, shorts_.begin());
    }

    // The mask of the rules the record at `bytes` meets; every rule is tested.
    std::uint32_t Met(const char* bytes) const {
        std::uint32_t met = 0;
        if constexpr (PriceActive) met = met * 2 + Within(LoadPrice(bytes), price_);
        if constexpr (BathsActive) met = met * 2 + (LoadBaths(bytes) >= bathsLow_);
        for (int i = 0; i < ShortRules; ++i)
            met = met * 2 + Within(LoadShort(bytes, shorts_[i].offset), shorts_[i]);
        return met;
    }

  private:
    ActiveRule price_;
    double bathsLow_;
    std::array<ActiveRule, ShortRules> shorts_{};
};

// Counts one record whose rules met are `met`. The record number is written at the next free
// place of the segment's list whether or not the home meets every item, and the list grows by
// one place only when it does. The rules' counts are added without branching on the outcome:
// whether a home meets an item is close to a coin toss. True when the home met every item.
template <int Rules>
bool CountRecord(std::uint32_t met, std::int32_t record, LaneCounts& counts,
                 std::int16_t* segmentList, std::int32_t& segmentListed) {
    counts.low += MaskLanes[met].low;
    if constexpr (Rules > LanesPerWord) counts.high += MaskLanes[met].high;
    segmentList[segmentListed] = static_cast<std::int16_t>(record);
    const bool all = met == (1u << Rules) - 1;
    segmentListed += all;
    return all;
}

// Examines records `first` to `last`, whose raw bytes start at `bytes`, against the rules of
// the items in use, reading only their fields, in segments: to the end of the run, or to a
// record after which a key may be waiting (then taken, the counts brought up to that record,
// unless the record is a check-in record: `lastChecksIn`, `last` is one). True when a key
// stopped the scan.
//
// Each segment lists its records in a list of its own, then the match list gets what writing
// each record at the list's next free place would have left there: the homes that met every
// item, then the last record examined when it did not (places past the list's length hold no
// meaning; they also keep numbers of earlier searches), as far as the list has room.
template <bool PriceActive, bool BathsActive, int ShortRules>
bool ExamineRun(ScanState& scan, const char* bytes, std::int32_t first, std::int32_t last,
                bool lastChecksIn) {
    using Test = RecordTest<PriceActive, BathsActive, ShortRules>;
    const Test test(scan.rules);
    const std::int32_t lastKeyLook = lastChecksIn ? last - 1 : last;
    std::int16_t* const segmentList = scan.segmentList.data();
    std::int32_t record = first;
    std::int32_t segmentListed = 0;
    bool lastMet = false;
    LaneCounts counts;
    const auto bringUp = [&] {
        const std::int32_t listed = scan.counts[AllItemsEntry];
        const std::int32_t written = segmentListed + (lastMet ? 0 : 1);
        const std::int32_t fit = std::clamp(MatchListCapacity - listed, 0, written);
        std::copy_n(segmentList, fit, State.matchList.begin() + listed + 1);
        AddLaneCounts(scan, counts);
        scan.counts[AllItemsEntry] = listed + segmentListed;
        scan.examined = record - 1;
        segmentListed = 0;
        counts = {};
    };
    while (record <= lastKeyLook) {
        bool keyMayWait = false;
        for (; record <= lastKeyLook; ++record, bytes += database::IndexRecordLength) {
            lastMet = CountRecord<Test::Rules>(test.Met(bytes), record, counts, segmentList,
                                               segmentListed);
            if (platform::keyboard::KeyMayBeQueued()) {
                keyMayWait = true;
                break;
            }
        }
        if (!keyMayWait) {
            --record;
            bringUp();
            ++record;
            break;
        }
        bringUp();
        ++record;
        bytes += database::IndexRecordLength;
        if (QueuedKeyStops(scan)) return true;
    }
    if (lastChecksIn) {
        lastMet =
            CountRecord<Test::Rules>(test.Met(bytes), record, counts, segmentList, segmentListed);
        bringUp();
    }
    return false;
}

using RunExaminer = bool (*)(ScanState&, const char*, std::int32_t, std::int32_t, bool);

// ExamineRun for the rules in use: entry 4 * (rules of 16-bit fields) + 2 * (price in use) +
// (baths in use).
template <std::size_t... Variants>
constexpr std::array<RunExaminer, sizeof...(Variants)> RunExaminersFor(
    std::index_sequence<Variants...>) {
    return {
        &ExamineRun<(Variants & 2) != 0, (Variants & 1) != 0, static_cast<int>(Variants / 4)>...};
}

constexpr auto RunExaminers = RunExaminersFor(std::make_index_sequence<4 * (MostShortRules + 1)>());

RunExaminer ExaminerFor(const ActiveRules& rules) {
    return RunExaminers[static_cast<std::size_t>(4 * rules.shortCount + 2 * rules.priceActive +
                                                 rules.bathsActive)];
}

// Examines records from 2 to the end of the file or record 32767, whichever comes first, a
// block of raw records at a time, checking in after the first record and every 1024th. True
// when the user stopped the scan.
bool ExamineRecords(ScanState& scan) {
    const RunExaminer examine = ExaminerFor(scan.rules);
    std::int32_t recordNumber = 2;
    const char* bytes = nullptr;
    while (recordNumber <= database::HighestRecordNumber) {
        const int held = ScanRecordsAt(recordNumber, bytes);
        if (held == 0) return false;
        const std::int32_t last = std::min(recordNumber + held - 1, database::HighestRecordNumber);
        while (recordNumber <= last) {
            const std::int32_t checkIn = NextCheckIn(recordNumber);
            const std::int32_t runLast = std::min(last, checkIn);
            if (examine(scan, bytes, recordNumber, runLast, runLast == checkIn)) return true;
            bytes += (runLast - recordNumber + 1) * database::IndexRecordLength;
            recordNumber = runLast + 1;
            if (runLast == checkIn && CheckIn(scan)) return true;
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
