// The index reader keeps one block of raw index records and the block's place in the file (in
// the search state).
#include "search/index_reader.h"

#include <array>
#include <memory>

#include "platform/system/files.h"

namespace search {
namespace {

namespace files = platform::files;

// Serves index records out of one buffered block, so a scan in rising order reads the file once
// per block. ScanRecordsAt does the work and ReadScanRecord unpacks the first record it points at.
// Without a file of its own, the reader fetches single records through the database into the same
// buffer.
IndexReader& reader = State.indexReader;

// Records and blocks both count from 1: record IndexBlockRecords is the last of block 1, the next
// one opens block 2.
std::int64_t BlockOf(std::int32_t recordNumber) {
    return (recordNumber - 1) / IndexBlockRecords + 1;
}

// The block's bytes, taken from the heap the first time (left as they are: every byte read is
// written first).
IndexBlock& Block() {
    if (!reader.bytes) reader.bytes = std::make_unique_for_overwrite<IndexBlock>();
    return *reader.bytes;
}

void LoadBlock(std::int64_t block) {
    const int got = files::ReadRecord(reader.file, block, Block());
    reader.block = block;
    reader.recordsHeld = got / database::IndexRecordLength;
}

}  // namespace

void OpenIndexReader() {
    CloseIndexReader();
    if (!database::ListingFilesOpen()) return;
    reader.file = database::OpenIndexFileAgain(IndexBlockBytes);
}

void CloseIndexReader() {
    if (reader.file != 0) files::CloseFile(reader.file);
    reader.file = 0;
    // No valid record lies in block 0, so the next file read loads afresh.
    reader.block = 0;
    reader.recordsHeld = 0;
}

int ScanRecordsAt(std::int32_t first, const char*& bytes) {
    bytes = Block().data();
    if (first < 1) return 0;
    if (reader.file == 0) {
        database::IndexRecord record;
        if (!database::ReadIndexRecord(first, record)) return 0;
        database::PackIndexRecord(record, Block().data());
        return 1;
    }
    const std::int64_t block = BlockOf(first);
    if (block != reader.block) LoadBlock(block);
    const int place = (first - 1) % IndexBlockRecords;
    if (place >= reader.recordsHeld) return 0;
    bytes += place * database::IndexRecordLength;
    return reader.recordsHeld - place;
}

bool ReadScanRecord(std::int32_t recordNumber, database::IndexRecord& record) {
    record = database::IndexRecord{};
    const char* bytes = nullptr;
    if (ScanRecordsAt(recordNumber, bytes) == 0) return false;
    record = database::UnpackIndexRecord(bytes);
    return true;
}

}  // namespace search
