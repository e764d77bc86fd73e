// The listing files: the home file (.HMS, 1019-byte records, record 1 the header) and the index
// file (.DAT, 32-byte records, record 1 unused); their layouts, and the operations reading them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/system/files.h"

namespace database {

inline constexpr int HomeRecordLength = 1019;
inline constexpr int IndexRecordLength = 32;
// Record numbers are signed 16-bit throughout the program.
inline constexpr std::int32_t HighestRecordNumber = 32767;

// Every field of the home record that some screen, file or printer shows.
enum class HomeField {
    mapPage,
    mapColumn,
    mapRow,
    price,
    streetNumber,
    streetPrefix,
    streetName,
    city,
    gradeSchool,
    juniorHigh,
    highSchool,
    yearBuilt,
    styleOfHome,
    bedrooms,
    garageSize,
    garageDescription,
    roofDescription,
    squareFeet,
    lotDescriptionA,
    lotDescriptionB,
    exteriorDescriptionA,
    exteriorDescriptionB,
    basementDescriptionA,
    basementDescriptionB,
    numberOfAcres,
    livingRoomDescription,
    masterBedDescription,
    kitchenDescription,
    diningRoomDescription,
    familyRoomDescription,
    baths,
    notes1,
    notes2,
    notes3,
    notes4,
    kitchenFeatures1,
    kitchenFeatures2,
    interiorFeatures1,
    interiorFeatures2,
    interiorFeatures3,
    exteriorFeatures1,
    exteriorFeatures2,
    heatingSystem,
    heatingSystemFuel,
    propertyTaxes,
    propertyZoning,
    lotSize,
    Count
};
inline constexpr int HomeFieldCount = static_cast<int>(HomeField::Count);

struct FieldLayout {
    std::string_view name;  // lowerCamel, as the field is named
    int offset;
    int width;
};

// Offset and width of each shown field, indexed by HomeField.
extern const std::array<FieldLayout, HomeFieldCount> HomeFieldLayouts;

// The header record's three fields (same positions as city, squareFeet and notes1).
inline constexpr FieldLayout RequesterNameLayout{"requesterName", 49, 20};
inline constexpr FieldLayout HomesCountLayout{"homesCount", 150, 5};
inline constexpr FieldLayout DatabaseDescriptionLayout{"databaseDescription", 387, 72};

// A home record as read: the whole 1019 bytes; fields are taken out by offset and width.
struct HomeRecord {
    std::array<char, HomeRecordLength> bytes{};
    std::string_view Field(HomeField field) const;
};

struct HeaderRecord {
    std::string requesterName;        // empty unless read on-line
    std::string homesCount;           // 5 characters
    std::string databaseDescription;  // 72 characters
};

struct IndexRecord {
    std::int32_t price = 0;
    std::int16_t area = 0;
    std::int16_t bedrooms = 0;
    float baths = 0;
    std::int16_t squareFeet = 0;
    std::int16_t garageSize = 0;
    std::int16_t lotSize = 0;
    std::int16_t lotDescriptionA = 0;
    std::int16_t lotDescriptionB = 0;
    std::int16_t heatType = 0;
    std::int16_t financing1 = 0;
    std::int16_t financing2 = 0;
    std::int16_t financing3 = 0;
    std::int16_t financing4 = 0;
};

// Byte offsets of the index record's fields, all little-endian: the price a 32-bit integer, baths
// a 32-bit real, the others 16-bit integers (the four financing codes one after another).
inline constexpr int IndexPriceOffset = 0;
inline constexpr int IndexAreaOffset = 4;
inline constexpr int IndexBedroomsOffset = 6;
inline constexpr int IndexBathsOffset = 8;
inline constexpr int IndexSquareFeetOffset = 12;
inline constexpr int IndexGarageSizeOffset = 14;
inline constexpr int IndexLotSizeOffset = 16;
inline constexpr int IndexLotDescriptionAOffset = 18;
inline constexpr int IndexLotDescriptionBOffset = 20;
inline constexpr int IndexHeatTypeOffset = 22;
inline constexpr int IndexFinancingOffset = 24;

// Unpacking and packing of the fixed layouts (little-endian numbers, text fields as stored).
IndexRecord UnpackIndexRecord(const char* bytes /* IndexRecordLength */);
void PackIndexRecord(const IndexRecord& record, char* bytes /* IndexRecordLength */);
HeaderRecord UnpackHeaderRecord(const char* bytes /* HomeRecordLength */, bool withRequester);

// NAME.HMS (blank-padded to 12) gives NAME.DAT.
std::string IndexFileName(std::string_view homeFileName);

// Opens the home file and the index file of a database. The index file is found by name without
// regard to letter case. Returns false when the index file cannot be opened (the home file is
// then closed again and nothing stays open); true when both are open.
// Both come from one build, though no lock is taken (so no caller holds up a builder): the pair
// is chosen, opened, and taken only when nothing it was chosen by changed meanwhile, else chosen
// again. A replacement that a builder left half done (its swap marker still there) is opened as
// the whole old pair or the whole new one, a marker or a file it names that another user may
// have planted is not obeyed, and a pair that cannot be told apart so is not opened.
bool OpenListingFiles(std::string_view homeFileName);

// Why the last OpenListingFiles returned false: the file (as the caller named it, without
// trailing blanks) that could not be opened, and the reason, for the log.
struct ListingOpenFailure {
    std::string file;
    std::string reason;
};
ListingOpenFailure LastOpenFailure();

void CloseListingFiles();
bool ListingFilesOpen();

// Reads record 1 of the home file by itself (opened and closed here): of the home file that
// OpenListingFiles would open now. A file shorter than a record reads its missing bytes as
// blanks; `requesterName` is read only when asked for.
HeaderRecord ReadHeaderRecord(std::string_view homeFileName, bool withRequester);

// Record n (n >= 2) of the open files. A record beyond the end of its file, or cut short there,
// is absent: false, and the record is left blank (home) or zero (index).
bool ReadIndexRecord(std::int32_t recordNumber, IndexRecord& record);
bool ReadHomeRecord(std::int32_t recordNumber, HomeRecord& record);
// The open index file once more, read in records of `recordLength` bytes (for reading many
// index records at a time), closed by the caller; 0 when no database is open. Never the file
// of that name now: a rebuild may have put another there since the database was opened.
platform::files::FileNumber OpenIndexFileAgain(int recordLength);
// Whole index records in the open index file, record 1 included.
std::int64_t IndexRecordCount();

}  // namespace database
