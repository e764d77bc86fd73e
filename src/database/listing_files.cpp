// The listing files: layouts of the home, header and index records, and reading them from the
// open database's two record files.
#include "database/listing_files.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>
#include <span>
#include <utility>

#include "database/directory_scan.h"
#include "database/pair_choice.h"
#include "database/state.h"
#include "database/swap_marker.h"
#include "platform/system/ascii_text.h"
#include "platform/system/files.h"

namespace database {

using platform::ascii_text::TrimmedEnd;
using platform::ascii_text::UpperAscii;

namespace files = platform::files;

// In HomeField order; the bytes between these fields are not shown anywhere.
constexpr std::array<FieldLayout, HomeFieldCount> HomeFieldLayouts{{
    {"mapPage", 9, 3},
    {"mapColumn", 12, 1},
    {"mapRow", 13, 1},
    {"price", 14, 7},
    {"streetNumber", 21, 6},
    {"streetPrefix", 27, 2},
    {"streetName", 29, 20},
    {"city", 49, 20},
    {"gradeSchool", 69, 15},
    {"juniorHigh", 84, 15},
    {"highSchool", 99, 15},
    {"yearBuilt", 114, 4},
    {"styleOfHome", 125, 7},
    {"bedrooms", 132, 2},
    {"garageSize", 134, 1},
    {"garageDescription", 135, 7},
    {"roofDescription", 142, 7},
    {"squareFeet", 150, 5},
    {"lotDescriptionA", 155, 7},
    {"lotDescriptionB", 162, 7},
    {"exteriorDescriptionA", 178, 7},
    {"exteriorDescriptionB", 185, 7},
    {"basementDescriptionA", 197, 7},
    {"basementDescriptionB", 204, 7},
    {"numberOfAcres", 211, 7},
    {"livingRoomDescription", 231, 7},
    {"masterBedDescription", 238, 7},
    {"kitchenDescription", 245, 7},
    {"diningRoomDescription", 259, 7},
    {"familyRoomDescription", 273, 7},
    {"baths", 315, 3},
    {"notes1", 387, 72},
    {"notes2", 459, 72},
    {"notes3", 531, 72},
    {"notes4", 603, 72},
    {"kitchenFeatures1", 675, 7},
    {"kitchenFeatures2", 689, 7},
    {"interiorFeatures1", 738, 7},
    {"interiorFeatures2", 745, 7},
    {"interiorFeatures3", 752, 7},
    {"exteriorFeatures1", 801, 7},
    {"exteriorFeatures2", 815, 7},
    {"heatingSystem", 864, 7},
    {"heatingSystemFuel", 871, 7},
    {"propertyTaxes", 899, 8},
    {"propertyZoning", 935, 8},
    {"lotSize", 943, 20},
}};

namespace {

// Fields follow one another in the record without overlapping and end inside it.
constexpr bool LayoutsInOrder() {
    // The first byte past the previous field. Gaps pass (yearBuilt ends at 118, styleOfHome starts
    // at 125); the last field, lotSize, ends at 943 + 20 = 963, within the 1019-byte record.
    int end = 0;
    for (int i = 0; i < HomeFieldCount; ++i) {
        const FieldLayout& field = HomeFieldLayouts[i];
        // A row left out of the table leaves a zero-filled one at the end, whose offset 0 is below
        // `end`, so the build stops here too.
        if (field.offset < end || field.width <= 0) return false;
        end = field.offset + field.width;
    }
    return end <= HomeRecordLength;
}
static_assert(LayoutsInOrder());

// Works from the last byte down, so bytes 34 12 (hex) give 0x12, then 0x1234. `size` is at most 4,
// the width of the result.
std::uint32_t LoadLittleEndian(const char* bytes, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        // Without the unsigned cast, a byte of 0x80 or more could be sign-extended and set all the
        // bits above it.
        value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    }
    return value;
}

// The inverse of LoadLittleEndian: it writes exactly `size` bytes, lowest first, and drops higher
// bits that do not fit.
void StoreLittleEndian(std::uint32_t value, char* bytes, int size) {
    for (int i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>(value & 0xFF);
        value >>= 8;
    }
}

// Calls `visit` for each field of the index record with the field's place in IndexFieldLayouts
// as a constant, so that each field's offset, width and member are fixed in the code made for it
// (and all of it inlined, as fast as a field-by-field unpacking).
template <std::size_t... Fields, typename Visit>
[[gnu::always_inline]] inline void EachIndexFieldOf(std::index_sequence<Fields...>, Visit&& visit) {
    (visit.template operator()<Fields>(), ...);
}

template <typename Visit>
[[gnu::always_inline]] inline void EachIndexField(Visit&& visit) {
    EachIndexFieldOf(std::make_index_sequence<IndexFieldCount>{}, visit);
}

// The view points into `bytes` and keeps the field's padding blanks; it must not outlive the
// buffer.
std::string_view TakeField(const char* bytes, const FieldLayout& layout) {
    return std::string_view(bytes + layout.offset, layout.width);
}

// Names are those the directory scan showed, which may stand for longer ones on disk.
files::FileNumber OpenResolved(std::string_view name, int recordLength) {
    return files::OpenRecordFile(files::ResolveName(NameOnDisk(name)), recordLength);
}

// The text of a small file, or nothing when it cannot be read whole.
std::optional<std::string> ReadMarkerText(const std::string& path) {
    const files::FileNumber file = files::OpenByteFile(path);
    if (file == 0) return std::nullopt;
    std::string text;
    // Reading goes on to one byte past the limit, 4097 in all, so that ParseSwapMarker refuses an
    // overlong file by its size and does not judge it by its first 4096 bytes.
    for (int byte = files::ReadByte(file); byte >= 0 && text.size() <= MostSwapMarkerBytes;
         byte = files::ReadByte(file))
        text += static_cast<char>(byte);
    files::CloseFile(file);
    return text;
}

// The data directory as the pair chooser sees it.
DirectoryView DataDirectoryView() {
    return {[](const std::string& name) { return files::FactsOf(files::DataPath(name)); },
            [](const std::string& name) { return ReadMarkerText(files::DataPath(name)); },
            {files::DataDirectoryFacts().owner, files::RunningUser()}};
}

// The database's name as the builder spells it: the home file's name, in capitals, without its
// ".HMS".
std::string DatabaseNameOf(std::string_view homeName) {
    homeName.remove_suffix(std::min<std::size_t>(4, homeName.size()));
    return UpperAscii(homeName);
}

// The entry a resolved path names in the data directory.
std::string EntryOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// The pair the door would open now, chosen by the names the directory scan showed.
PairChoice ChooseListingPair(const DirectoryView& view, std::string_view homeFileName) {
    const std::string home = EntryOf(files::ResolveName(NameOnDisk(homeFileName)));
    const std::string index = EntryOf(files::ResolveName(NameOnDisk(IndexFileName(homeFileName))));
    return ChoosePair(view, home, index, DatabaseNameOf(home));
}

void NoteFailure(std::string_view file, std::string reason) {
    State.unopenedFile = std::string(TrimmedEnd(file));
    State.openProblem = std::move(reason);
}

}  // namespace

// The view looks into this record's own bytes, so reading another record into it changes the text
// seen. HomeField::Count is not a field and would index past the table.
std::string_view HomeRecord::Field(HomeField field) const {
    return TakeField(bytes.data(), HomeFieldLayouts[static_cast<int>(field)]);
}

IndexRecord UnpackIndexRecord(const char* bytes) {
    IndexRecord record;
    EachIndexField([&]<std::size_t Field>() {
        constexpr const IndexFieldLayout& field = IndexFieldLayouts[Field];
        constexpr int offset = field.offset;
        constexpr int width = field.Width();
        const std::uint32_t stored = LoadLittleEndian(bytes + offset, width);
        if constexpr (field.Type() == IndexType::Int32) {
            constexpr auto member = field.member.int32;
            record.*member = static_cast<std::int32_t>(stored);
        } else if constexpr (field.Type() == IndexType::Real32) {
            constexpr auto member = field.member.real32;
            record.*member = std::bit_cast<float>(stored);
        } else {
            constexpr auto member = field.member.int16;
            record.*member = static_cast<std::int16_t>(stored);
        }
    });
    return record;
}

void PackIndexRecord(const IndexRecord& record, char* bytes) {
    EachIndexField([&]<std::size_t Field>() {
        constexpr const IndexFieldLayout& field = IndexFieldLayouts[Field];
        constexpr int offset = field.offset;
        constexpr int width = field.Width();
        std::uint32_t stored = 0;
        if constexpr (field.Type() == IndexType::Int32) {
            constexpr auto member = field.member.int32;
            stored = static_cast<std::uint32_t>(record.*member);
        } else if constexpr (field.Type() == IndexType::Real32) {
            constexpr auto member = field.member.real32;
            stored = std::bit_cast<std::uint32_t>(record.*member);
        } else {
            constexpr auto member = field.member.int16;
            stored = static_cast<std::uint16_t>(record.*member);
        }
        StoreLittleEndian(stored, bytes + offset, width);
    });
}

// The fields are copied into strings, so the header may outlive `bytes`; their padding blanks are
// kept.
HeaderRecord UnpackHeaderRecord(const char* bytes, bool withRequester) {
    HeaderRecord header;
    if (withRequester) header.requesterName = TakeField(bytes, RequesterNameLayout);
    header.homesCount = TakeField(bytes, HomesCountLayout);
    header.databaseDescription = TakeField(bytes, DatabaseDescriptionLayout);
    return header;
}

std::string IndexFileName(std::string_view homeFileName) {
    std::string_view name = TrimmedEnd(homeFileName);
    name.remove_suffix(std::min<std::size_t>(3, name.size()));
    return std::string(name) + "DAT";
}

bool OpenListingFiles(std::string_view homeFileName) {
    CloseListingFiles();
    NoteFailure({}, {});
    const std::string_view homeName = TrimmedEnd(homeFileName);
    const DirectoryView view = DataDirectoryView();
    for (int waited = 0;; waited += PairChoicePauseMilliseconds) {
        const PairChoice choice = ChooseListingPair(view, homeName);
        if (choice.problem) {
            // A marker gone or replaced while it was read is chosen by again.
            if (!Unchanged(view, choice) && waited < PairChoiceMilliseconds) {
                files::Pause(PairChoicePauseMilliseconds);
                continue;
            }
            NoteFailure(homeName, std::string(homeName) + ": " + choice.problem->text);
            return false;
        }
        const std::string homePath = files::DataPath(choice.home);
        const std::string indexPath = files::DataPath(choice.index);
        State.homeFile = files::OpenRecordFile(homePath, HomeRecordLength);
        State.indexFile =
            State.homeFile == 0 ? 0 : files::OpenRecordFile(indexPath, IndexRecordLength);
        if (State.indexFile != 0 &&
            StillAsChosen(view, choice, files::FactsOfOpenFile(State.homeFile),
                          files::FactsOfOpenFile(State.indexFile)))
            return true;
        const bool homeOpened = State.homeFile != 0;
        const bool indexOpened = State.indexFile != 0;
        CloseListingFiles();
        // A rename in between is chosen by again; only a file that cannot be opened while
        // nothing moved fails at once.
        if ((homeOpened && indexOpened) || !Unchanged(view, choice)) {
            if (waited < PairChoiceMilliseconds) {
                files::Pause(PairChoicePauseMilliseconds);
                continue;
            }
        }
        if (homeOpened && indexOpened)
            NoteFailure(homeName, std::string(homeName) +
                                      ": a builder kept replacing it for more " + "than " +
                                      std::to_string(PairChoiceMilliseconds / 1000) + " seconds");
        else if (!homeOpened)
            NoteFailure(homeName, homePath + " cannot be opened");
        else
            NoteFailure(IndexFileName(homeFileName), indexPath + " cannot be opened");
        return false;
    }
}

ListingOpenFailure LastOpenFailure() { return {State.unopenedFile, State.openProblem}; }

// Handles either file being closed already, as after a failed index open. Setting the numbers to 0
// makes a second call do nothing.
void CloseListingFiles() {
    if (State.indexFile != 0) files::CloseFile(State.indexFile);
    if (State.homeFile != 0) files::CloseFile(State.homeFile);
    State.indexFile = 0;
    State.homeFile = 0;
}

bool ListingFilesOpen() { return State.homeFile != 0 && State.indexFile != 0; }

HeaderRecord ReadHeaderRecord(std::string_view homeFileName, bool withRequester) {
    std::array<char, HomeRecordLength> bytes;
    bytes.fill(' ');
    // The header of the home file the door would open: after a builder stopped between its
    // renames, the new one still under its hidden name.
    const PairChoice choice = ChooseListingPair(DataDirectoryView(), TrimmedEnd(homeFileName));
    const files::FileNumber file =
        choice.problem ? OpenResolved(TrimmedEnd(homeFileName), HomeRecordLength)
                       : files::OpenRecordFile(files::DataPath(choice.home), HomeRecordLength);
    if (file != 0) {
        files::ReadRecord(file, 1, bytes);
        files::CloseFile(file);
    }
    return UnpackHeaderRecord(bytes.data(), withRequester);
}

bool ReadIndexRecord(std::int32_t recordNumber, IndexRecord& record) {
    // Cleared before the checks, so every false return leaves zeros and not the previous record's
    // values.
    record = IndexRecord{};
    if (State.indexFile == 0 || recordNumber < 1) return false;
    std::array<char, IndexRecordLength> bytes;
    // Read into a local buffer, so a record cut short never reaches `record`.
    if (files::ReadRecord(State.indexFile, recordNumber, bytes) != IndexRecordLength) return false;
    record = UnpackIndexRecord(bytes.data());
    return true;
}

bool ReadHomeRecord(std::int32_t recordNumber, HomeRecord& record) {
    record.bytes.fill(' ');
    if (State.homeFile == 0 || recordNumber < 1) return false;
    if (files::ReadRecord(State.homeFile, recordNumber, record.bytes) == HomeRecordLength)
        return true;
    // The read goes straight into the caller's record, so a partial one may have left bytes there;
    // they are blanked again.
    record.bytes.fill(' ');
    return false;
}

files::FileNumber OpenIndexFileAgain(int recordLength) {
    // Record numbers on the new file count in the new length: with 3200 bytes, record 2 starts at
    // index record 101.
    return State.indexFile == 0 ? 0 : files::DuplicateRecordFile(State.indexFile, recordLength);
}

std::int64_t IndexRecordCount() {
    return State.indexFile == 0 ? 0 : files::RecordCount(State.indexFile);
}

}  // namespace database
