// Fuzz target: index records. The input is a whole index file; every record is read from the
// open database and by the search's block reader, the two must agree, and packing an unpacked
// record gives back its bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "database/listing_files.h"
#include "search/index_reader.h"
#include "support.h"

namespace {

constexpr std::size_t MostRecords = 600;  // more than four blocks of the block reader

bool SameRecord(const database::IndexRecord& a, const database::IndexRecord& b) {
    char left[database::IndexRecordLength];
    char right[database::IndexRecordLength];
    database::PackIndexRecord(a, left);
    database::PackIndexRecord(b, right);
    return std::memcmp(left, right, sizeof left) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::EnterScratchDirectory();
    if (size > MostRecords * database::IndexRecordLength) return 0;
    const std::string_view bytes = fuzzsupport::AsText(data, size);

    for (std::size_t at = 0; at + database::IndexRecordLength <= size;
         at += database::IndexRecordLength) {
        const database::IndexRecord record = database::UnpackIndexRecord(bytes.data() + at);
        char packed[database::IndexRecordLength];
        database::PackIndexRecord(record, packed);
        fuzzsupport::Require(std::memcmp(packed, bytes.data() + at, sizeof packed) == 0,
                             "packing an unpacked index record gives its bytes");
    }

    fuzzsupport::WriteFile("FUZZ.HMS", std::string(database::HomeRecordLength, ' '));
    fuzzsupport::WriteFile("FUZZ.DAT", bytes);
    if (!database::OpenListingFiles("FUZZ.HMS")) return 0;
    const std::int64_t whole = static_cast<std::int64_t>(size / database::IndexRecordLength);
    fuzzsupport::Require(database::IndexRecordCount() == whole, "whole records are counted");
    search::OpenIndexReader();
    for (std::int32_t number = 2; number <= whole + 2; ++number) {
        database::IndexRecord direct;
        database::IndexRecord scanned;
        const bool present = database::ReadIndexRecord(number, direct);
        fuzzsupport::Require(present == (number <= whole), "present exactly when whole");
        fuzzsupport::Require(search::ReadScanRecord(number, scanned) == present,
                             "the block reader finds the same records");
        fuzzsupport::Require(SameRecord(direct, scanned), "the block reader reads the same");
    }
    search::CloseIndexReader();
    database::CloseListingFiles();
    return 0;
}
