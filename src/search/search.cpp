// The scan keeps its counts in MatchCounts and brings the progress screen up to date with them
// at a check-in before the line is read and before the terminal is flushed, when a key stops it
// and at the end, so that the screen then shows just what writing each changed count after each
// record would show. Keys already waiting are taken one a record, as a poll after each would;
// the line itself is read at check-ins, at most every LineReadInterval.
#include "search/search.h"

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <limits>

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
#include "search/record_matcher.h"

namespace search {
namespace {

struct ScanState {
    explicit ScanState(const ActiveRules& active) : rules(active), matcher(active) {}

    ActiveRules rules;
    RecordMatcher matcher;
    // The counts of the scan so far (MatchCounts entries 1 to 14) and the homes examined; they
    // reach MatchCounts and the screen at each check-in and at the end.
    ScanCounts counts{};
    std::int32_t examined = 0;
    // The counts as the screen shows them.
    ScanCounts shown{};
    std::int32_t shownExamined = 0;
    // The records of a segment of a run (never more than a run has), the homes meeting every
    // item first. A group of four writes four places from the next free one, all within the
    // records of its segment.
    std::array<std::int16_t, KeyPollInterval> segmentList;
    // When the line was last read into the key queue.
    std::chrono::steady_clock::time_point lineReadAt;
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

// How often at most a check-in reads the line: a key typed during the scan stops it at most this
// long after it came (or at the next check-in, when they are further apart), sooner than anyone
// can tell, while a scan of the largest index, which takes a fraction of it, reads the line only
// at its start instead of 32 times.
constexpr auto LineReadInterval = std::chrono::milliseconds(10);

// After the record in hand: the terminal flushed when due; what the line holds read into the key
// queue when LineReadInterval has passed since it was last read, and the keyboard polled (one look
// at the line), or else a key already queued taken. The screen is brought up to date first when
// either is due (a key read may bring a redraw of the screen, after a resize, say), and when a
// key or a hang-up came. True when the user stopped the scan.
bool CheckIn(ScanState& scan) {
    namespace keyboard = platform::keyboard;
    const bool readLine = keyboard::LineReadDue(LineReadInterval, scan.lineReadAt);
    const bool flush = platform::terminal::FlushDue();
    if (readLine || flush) ShowCounts(scan);
    if (flush) platform::terminal::Flush();
    const keyboard::KeyRead read = readLine                     ? keyboard::ReadAndPollKey()
                                   : keyboard::KeyMayBeQueued() ? keyboard::QueuedKey()
                                                                : keyboard::KeyRead{};
    if (read.status == keyboard::KeyStatus::Nothing) return false;
    ShowCounts(scan);
    return IsAbortKey(read);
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

// How many records the scan examines between two looks at the key queue while it is empty.
constexpr int BlockRecords = 64;

// A segment never spans a check-in, so no 16-bit lane of its tally counts past a run's records.
static_assert(KeyPollInterval <= std::numeric_limits<std::int16_t>::max());

// The records of a run examined since the counts were last brought up to date.
struct Segment {
    explicit Segment(std::int32_t from) : first(from), next(from) {}

    std::int32_t first;       // its first record
    std::int32_t next;        // the record after the last one examined
    std::int32_t listed = 0;  // the homes meeting every item, first in the scan's segment list
    SegmentTally tally;
};

// The places of the segment's list that a group of GroupRecords records writes, for each set of
// them that met every item (bit i for record i): the numbers of those that did, then the number
// of the last one when it did not, as writing each record at the next free place of the list
// would leave them; and how far the list grows. Four 16-bit places, in the machine's byte order,
// as offsets from the group's first record (the places past the last written hold no meaning).
struct GroupListing {
    std::uint64_t offsets;
    int grows;
};

constexpr int ListPlaceBits = 16;

constexpr std::uint64_t AtPlace(int place, std::uint64_t value) {
    const int shift = std::endian::native == std::endian::little
                          ? place * ListPlaceBits
                          : (GroupRecords - 1 - place) * ListPlaceBits;
    return value << shift;
}

constexpr std::array<GroupListing, 1 << GroupRecords> GroupListings = [] {
    std::array<GroupListing, 1 << GroupRecords> listings{};
    for (unsigned met = 0; met < listings.size(); ++met) {
        GroupListing& listing = listings[met];
        int place = 0;
        for (int record = 0; record < GroupRecords; ++record) {
            if (met & (1u << record)) listing.offsets |= AtPlace(place++, record);
        }
        listing.grows = place;
        for (; place < GroupRecords; ++place) listing.offsets |= AtPlace(place, GroupRecords - 1);
    }
    return listings;
}();

// The same 16-bit number at each of the four places.
constexpr std::uint64_t AtEveryPlace(std::int32_t number) {
    return static_cast<std::uint64_t>(number) * 0x0001'0001'0001'0001u;
}

// Examines records `segment.next` to `last` (at most a block), whose raw bytes start at
// `bytes`, four at a time, then the few left one at a time: each record number is written at the
// next free place of the segment's list and the list grown only when the home met every item.
// The tally is a copy of the block's own, which no write of the list (16-bit numbers, as its
// lanes are) can reach, so that it stays in registers.
template <bool LotWords>
void ExamineBlock(const RecordMatcher& matcher, const char* bytes, std::int32_t last,
                  Segment& segment, std::int16_t* segmentList) {
    const int records = last - segment.next + 1;
    SegmentTally tally = segment.tally;
    int listed = segment.listed;
    int tested = 0;
    std::uint64_t numbers = AtEveryPlace(segment.next);
    for (; tested + GroupRecords <= records; tested += GroupRecords) {
        const unsigned met =
            matcher.TestGroup<LotWords>(bytes + tested * database::IndexRecordLength, tally);
        const GroupListing& listing = GroupListings[met];
        const std::uint64_t written = numbers + listing.offsets;
        std::memcpy(segmentList + listed, &written, sizeof written);
        listed += listing.grows;
        numbers += AtEveryPlace(GroupRecords);
    }
    std::int32_t next = segment.next + tested;
    if (tested < records) {
        std::array<std::int32_t, GroupRecords> metMasks;
        matcher.TestFewer<LotWords>(bytes + tested * database::IndexRecordLength, records - tested,
                                    tally, metMasks.data());
        for (int i = 0; i < records - tested; ++i, ++next) {
            segmentList[listed] = static_cast<std::int16_t>(next);
            listed -= metMasks[static_cast<std::size_t>(i)];
        }
    }
    segment.tally = tally;
    segment.listed = listed;
    segment.next = next;
}

// Brings the scan's counts, and the match list as far as it has room, up to the end of the
// segment, which then starts afresh. The match list gets what writing each record at its next
// free place would have left there: the homes that met every item, then the last record
// examined when it did not (places past the list's length hold no meaning; they also keep
// numbers of earlier searches).
void BringUp(ScanState& scan, Segment& segment) {
    if (segment.next == segment.first) return;
    const std::int16_t* const segmentList = scan.segmentList.data();
    const std::int32_t listed = scan.counts[AllItemsEntry];
    const std::int32_t lastRecord = segment.next - 1;
    const bool lastMet = segment.listed > 0 && segmentList[segment.listed - 1] == lastRecord;
    const std::int32_t written = segment.listed + (lastMet ? 0 : 1);
    const std::int32_t fit = std::clamp(MatchListCapacity - listed, 0, written);
    std::copy_n(segmentList, fit, State.matchList.begin() + listed + 1);
    for (int i = 0; i < scan.rules.count; ++i) {
        const ActiveRule& rule = scan.rules.rules[static_cast<std::size_t>(i)];
        scan.counts[rule.slot] +=
            RecordMatcher::Meeting(segment.tally, rule, lastRecord - segment.first + 1);
    }
    scan.counts[AllItemsEntry] = listed + segment.listed;
    scan.examined = lastRecord - 1;  // records 2 to lastRecord
    segment = Segment(segment.next);
}

// Examines records `first` to `last`, whose raw bytes start at `bytes`, against the rules of
// the items in use, reading only the words of the records that rules read, in segments: to the
// end of the run, or to a record after which a key may be waiting (then taken, the counts
// brought up to that record, unless the record is a check-in record: `lastChecksIn`, `last` is
// one). True when a key stopped the scan.
//
// Keys reach the key queue only on this thread, when the line is read at a check-in; the only
// other way the queue's flag is set is a hang-up (from a signal, or from the clock's thread
// when the line fails), after which the program ends. So when the flag is clear no key can come
// before the next check-in: the records are examined a block at a time, the flag looked at
// after each block, and a hang-up is noticed at most a block later, which nobody can see. While
// the flag is set it is looked at after every record, so that keys typed ahead are taken one a
// record, as a poll after each record would take them.
template <bool LotWords>
bool ExamineRun(ScanState& scan, const char* bytes, std::int32_t first, std::int32_t last,
                bool lastChecksIn) {
    // A copy of its own, so that the bounds can stay in registers.
    const RecordMatcher matcher = scan.matcher;
    const std::int32_t lastKeyLook = lastChecksIn ? last - 1 : last;
    Segment segment(first);
    while (segment.next <= last) {
        const std::int32_t from = segment.next;
        const std::int32_t end =
            platform::keyboard::KeyMayBeQueued() ? from : std::min(from + BlockRecords - 1, last);
        ExamineBlock<LotWords>(matcher, bytes + (from - first) * database::IndexRecordLength, end,
                               segment, scan.segmentList.data());
        if (end > lastKeyLook || !platform::keyboard::KeyMayBeQueued()) continue;
        BringUp(scan, segment);
        if (QueuedKeyStops(scan)) return true;
    }
    BringUp(scan, segment);
    return false;
}

using RunExaminer = bool (*)(ScanState&, const char*, std::int32_t, std::int32_t, bool);

RunExaminer ExaminerFor(const RecordMatcher& matcher) {
    return matcher.ReadsLotWords() ? &ExamineRun<true> : &ExamineRun<false>;
}

// Examines records from 2 to the end of the file or record 32767, whichever comes first, a
// block of raw records at a time, checking in after the first record and every 1024th. True
// when the user stopped the scan.
bool ExamineRecords(ScanState& scan) {
    const RunExaminer examine = ExaminerFor(scan.matcher);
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
    ScanState scan(ActivateRules(criteria::State.criteria));
    screen::HideCursorAt(22, 1);
    State.matchCounts.fill(0);
    OpenIndexReader();
    platform::keyboard::ReadWaitingInput();  // keys typed ahead are taken from the first record on
    scan.lineReadAt = std::chrono::steady_clock::now();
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
