// Reading the open database's index file in record order for the search: one record handed out
// at a time, the file read a block of records per request.
#pragma once

#include <cstdint>

#include "database/listing_files.h"
#include "search/state.h"

namespace search {

// Starts reading the open database's index file (the very file opened with its home file,
// whatever has the name since). When it cannot be read in blocks, records are read one at a
// time from the open database instead.
void OpenIndexReader();
void CloseIndexReader();

// The raw bytes of index records `first` on, as far as the block in hand holds them: returns the
// number of whole records there (0 when the file has no whole record `first`) and points `bytes`
// at record `first`. Called with increasing numbers; the bytes stay valid until the next call.
int ScanRecordsAt(std::int32_t first, const char*& bytes);

// Index record `recordNumber` (2 to 32767), called with increasing numbers. False when the file
// has no whole record there; the record is then zero.
bool ReadScanRecord(std::int32_t recordNumber, database::IndexRecord& record);

}  // namespace search
