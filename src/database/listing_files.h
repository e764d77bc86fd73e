// The listing files: the home file (.HMS, 1019-byte records, record 1 the header) and the index
// file (.DAT, 32-byte records, record 1 unused); their layouts, and the operations reading them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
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

// The fields of the index record, in the record's order: the key of IndexFieldLayouts.
enum class IndexField {
    Price,
    Area,
    Bedrooms,
    Baths,
    SquareFeet,
    GarageSize,
    LotSize,
    LotDescriptionA,
    LotDescriptionB,
    HeatType,
    Financing1,
    Financing2,
    Financing3,
    Financing4,
    Count
};
inline constexpr int IndexFieldCount = static_cast<int>(IndexField::Count);

// How a field's bytes hold its value, little-endian: a signed 32-bit integer, an IEEE 754
// single-precision real, or a signed 16-bit integer (two's complement).
enum class IndexType { Int32, Real32, Int16 };

// The member of IndexRecord that keeps a field: one of the three, of the field's type.
struct IndexMember {
    std::int32_t IndexRecord::*int32 = nullptr;
    float IndexRecord::*real32 = nullptr;
    std::int16_t IndexRecord::*int16 = nullptr;
};
constexpr IndexMember KeptIn(std::int32_t IndexRecord::*member) { return {member, {}, {}}; }
constexpr IndexMember KeptIn(float IndexRecord::*member) { return {{}, member, {}}; }
constexpr IndexMember KeptIn(std::int16_t IndexRecord::*member) { return {{}, {}, member}; }

struct IndexFieldLayout {
    std::string_view name;    // lowerCamel, as the field is named
    std::string_view spoken;  // as messages name it
    int offset;
    IndexMember member;        // the member of IndexRecord, whose type is the field's
    std::string_view choices;  // the choice table numbering its codes; empty for a number
    std::string_view column;   // the builder's column that sets it

    constexpr IndexType Type() const {
        return member.int32    ? IndexType::Int32
               : member.real32 ? IndexType::Real32
                               : IndexType::Int16;
    }
    constexpr int Width() const { return Type() == IndexType::Int16 ? 2 : 4; }
    constexpr bool HoldsCode() const { return !choices.empty(); }
};

// Every field of the index record, indexed by IndexField. A field that holds a code holds an
// entry of its choice table less one (`choices` names a ChoiceTable of the criteria); the lot
// size is set by the builder's column of the lot's area, which it turns into the class.
inline constexpr std::array<IndexFieldLayout, IndexFieldCount> IndexFieldLayouts{{
    {"price", "price", 0, KeptIn(&IndexRecord::price), "", "price"},
    {"area", "area", 4, KeptIn(&IndexRecord::area), "AreaChoices", "area"},
    {"bedrooms", "bedrooms", 6, KeptIn(&IndexRecord::bedrooms), "", "bedrooms"},
    {"baths", "baths", 8, KeptIn(&IndexRecord::baths), "", "baths"},
    {"squareFeet", "square feet", 12, KeptIn(&IndexRecord::squareFeet), "", "squareFeet"},
    {"garageSize", "garage size", 14, KeptIn(&IndexRecord::garageSize), "", "garageSize"},
    {"lotSize", "lot size", 16, KeptIn(&IndexRecord::lotSize), "LotSizeChoices", "lotArea"},
    {"lotDescriptionA", "lot description A", 18, KeptIn(&IndexRecord::lotDescriptionA),
     "LotDescriptionChoices", "lotDescriptionA"},
    {"lotDescriptionB", "lot description B", 20, KeptIn(&IndexRecord::lotDescriptionB),
     "LotDescriptionChoices", "lotDescriptionB"},
    {"heatType", "heat type", 22, KeptIn(&IndexRecord::heatType), "HeatChoices", "heatType"},
    {"financing1", "financing 1", 24, KeptIn(&IndexRecord::financing1), "FinancingChoices",
     "financing1"},
    {"financing2", "financing 2", 26, KeptIn(&IndexRecord::financing2), "FinancingChoices",
     "financing2"},
    {"financing3", "financing 3", 28, KeptIn(&IndexRecord::financing3), "FinancingChoices",
     "financing3"},
    {"financing4", "financing 4", 30, KeptIn(&IndexRecord::financing4), "FinancingChoices",
     "financing4"},
}};

constexpr const IndexFieldLayout& LayoutOf(IndexField field) {
    return IndexFieldLayouts[static_cast<std::size_t>(field)];
}
constexpr int IndexOffset(IndexField field) { return LayoutOf(field).offset; }

// The fields follow one another without a gap and fill the record.
constexpr bool IndexFieldsFillRecord() {
    int end = 0;
    for (const IndexFieldLayout& field : IndexFieldLayouts) {
        if (field.offset != end) return false;
        end += field.Width();
    }
    return end == IndexRecordLength;
}
static_assert(IndexFieldsFillRecord());

// The field of that name (as in IndexFieldLayout::name), none when there is none.
constexpr std::optional<IndexField> FindIndexField(std::string_view name) {
    for (int i = 0; i < IndexFieldCount; ++i) {
        if (IndexFieldLayouts[static_cast<std::size_t>(i)].name == name)
            return static_cast<IndexField>(i);
    }
    return std::nullopt;
}

// A field's value whatever its type (a double holds each exactly).
constexpr double IndexValue(const IndexRecord& record, IndexField field) {
    const IndexMember& member = LayoutOf(field).member;
    switch (LayoutOf(field).Type()) {
        case IndexType::Int32:
            return record.*member.int32;
        case IndexType::Real32:
            return record.*member.real32;
        case IndexType::Int16:
            break;
    }
    return record.*member.int16;
}

// The member of a 16-bit field.
constexpr std::int16_t& Int16Field(IndexRecord& record, IndexField field) {
    return record.*LayoutOf(field).member.int16;
}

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
