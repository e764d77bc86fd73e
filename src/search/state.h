// The search subsystem's state in one place: the result of the last search (the match list and
// the per-item counters, kept until the next search or a clear), whether the user stopped it, and
// the index reader's block. One assignment (State = {}) sets it afresh.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "criteria/state.h"
#include "database/listing_files.h"
#include "platform/system/files.h"

namespace search {

inline constexpr int MatchListCapacity = 8000;
// MatchCounts entries 1 to 13 count the items by their criteria slot; the entry after them counts
// the homes meeting every item.
inline constexpr int AllItemsEntry = criteria::SlotCount + 1;
inline constexpr int MatchCountSlots = AllItemsEntry;

// Records per read request: 64 KiB, 16 requests for the largest index. One read request per
// record costs a system call each, which is most of the time of a scan; a large block makes
// that cost small (against 4 KiB blocks it almost halves the time of a scan) while the memory
// stays fixed.
inline constexpr int IndexBlockRecords = 2048;
inline constexpr int IndexBlockBytes = IndexBlockRecords * database::IndexRecordLength;

// Its bytes start on a cache line of their own (64 bytes): the kernel copies the file into them
// about a tenth faster than into the 16-byte places the heap gives otherwise.
struct alignas(64) IndexBlock : std::array<char, IndexBlockBytes> {};

// The index reader: one block of raw index records and the block's place in the file. The block
// is taken from the heap at the first search and kept for the run, so that a door that never
// searches never touches its pages.
struct IndexReader {
    platform::files::FileNumber file = 0;  // 0: records come from the open database one at a time
    std::int64_t block = 0;                // block number held (from 1), 0 for none
    int recordsHeld = 0;                   // whole records of the block read
    std::unique_ptr<IndexBlock> bytes;     // none until the first search
};

struct SearchState {
    // Positions 1 to 8000 (entry 0 unused): the record numbers of the homes that met every
    // active item, in file order.
    std::array<std::int16_t, MatchListCapacity + 1> matchList{};
    // Entries 1 to 14; entry 14 is the number of homes meeting every item.
    std::array<std::int16_t, MatchCountSlots + 1> matchCounts{};
    bool scanAborted = false;  // the user stopped the last scan with "Q", "q" or ESC
    int searchesRun = 0;       // scans started in this run (stopped ones too), for the call log
    IndexReader indexReader;
};

inline SearchState State;

}  // namespace search
