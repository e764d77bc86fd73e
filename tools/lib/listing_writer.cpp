// Writer of listing databases: record images of the header, home and index records, and the
// two files written through temporary names.
#include "listing_writer.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <system_error>

#include "criteria/choice_tables.h"

namespace tools {

using database::HomeField;
using database::HomeFieldLayouts;
using database::HomeRecordLength;
using database::IndexRecordLength;

namespace {

// The fields PackHome sets against the right edge of their columns; those not listed here start at
// the left.
constexpr std::array RightAlignedFields{
    HomeField::mapPage,       HomeField::price,      HomeField::streetNumber,
    HomeField::bedrooms,      HomeField::garageSize, HomeField::squareFeet,
    HomeField::numberOfAcres, HomeField::baths,      HomeField::propertyTaxes,
};

// Upper bounds of the lot-size classes but the last, in square feet (lot-size table order).
constexpr std::array<long long, 8> LotClassBounds{
    5000,
    10000,
    20000,
    SquareFeetPerAcre,
    3LL * SquareFeetPerAcre,
    5LL * SquareFeetPerAcre,
    10LL * SquareFeetPerAcre,
    20LL * SquareFeetPerAcre,
};
// Eight bounds make nine classes, the last one open-ended, and entry 1 of the table leaves the
// item out: 8 + 2 entries. A change to either table alone stops the build.
static_assert(LotClassBounds.size() + 2 == criteria::LotSizeChoiceEntries.size());

const database::FieldLayout& LayoutOf(HomeField field) {
    return HomeFieldLayouts[static_cast<int>(field)];
}

// Writes `value` into `record` at `layout`, padded with blanks (already there) or cut to fit.
void PlaceText(std::string& record, const database::FieldLayout& layout, std::string_view value,
               bool rightAligned) {
    const std::size_t width = static_cast<std::size_t>(layout.width);
    const std::string_view text = value.substr(0, width);
    // "95000" in a right-aligned field 7 wide starts 2 places in. Text that is too long keeps its
    // first characters in either alignment.
    const std::size_t start = rightAligned ? width - text.size() : 0;
    // Replaces as many bytes as it inserts, so the record keeps its length and the fields after
    // this one do not shift. The record must already have its full size.
    record.replace(static_cast<std::size_t>(layout.offset) + start, text.size(), text);
}

// The baths value a bath-class label stands for ("2.5" -> 2.5).
double LabelValue(std::string_view label) {
    // Stays 0 if the label does not begin with a number; text after the number is ignored.
    double value = 0;
    std::from_chars(label.data(), label.data() + label.size(), value);
    return value;
}

// In the same directory as the target, so that the later rename stays within one file system,
// which a rename needs to replace the file in one step.
std::filesystem::path TemporaryPath(const std::filesystem::path& path) {
    return path.parent_path() / ("." + path.filename().string() + ".partial");
}

// Writes `contents` to a hidden file next to `path`; its name, or empty on failure.
std::filesystem::path WriteTemporary(const std::filesystem::path& path, std::string_view contents) {
    const std::filesystem::path temporary = TemporaryPath(path);
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
        // Closed before the stream is tested, because buffered data may be written only now and a
        // full disk may show only at this point.
        out.close();
        if (out) return temporary;
    }
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return {};
}

bool MoveIntoPlace(const std::filesystem::path& temporary, const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (!error) return true;
    // A failed rename leaves no temporary file behind; the target has not been replaced.
    std::filesystem::remove(temporary, error);
    return false;
}

// A second name for the file at `path`, so it survives being replaced: an empty path when
// there is no such file, nothing when the second name cannot be made.
std::optional<std::filesystem::path> KeepAside(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::exists(path, error)) return std::filesystem::path();
    const std::filesystem::path aside =
        path.parent_path() / ("." + path.filename().string() + ".previous");
    // A file left under this name by an interrupted run would make create_hard_link fail.
    std::filesystem::remove(aside, error);
    // A link is enough, because the rename that follows replaces the directory entry and not the
    // old file's contents. Where links are not supported, the file is copied, and `error` then
    // tells how the copy went.
    std::filesystem::create_hard_link(path, aside, error);
    if (error) std::filesystem::copy_file(path, aside, error);
    if (!error) return aside;
    std::filesystem::remove(aside, error);
    return std::nullopt;
}

}  // namespace

bool IsRightAligned(HomeField field) {
    return std::find(RightAlignedFields.begin(), RightAlignedFields.end(), field) !=
           RightAlignedFields.end();
}

// Compares names exactly, case included. The position in the layouts is the enumerator's value, so
// the cast is valid only while both keep the same order.
std::optional<HomeField> FindHomeField(std::string_view name) {
    for (int i = 0; i < database::HomeFieldCount; ++i) {
        if (HomeFieldLayouts[i].name == name) return static_cast<HomeField>(i);
    }
    return std::nullopt;
}

bool FitsField(HomeField field, std::string_view value) {
    return value.size() <= static_cast<std::size_t>(LayoutOf(field).width);
}

// Picks the last class whose label does not exceed `baths`, which takes labels in ascending order.
// Between neighbouring labels 2 and 2.5, a value of 2.25 gets the code for 2. The result is 0 when
// even the lowest label is larger.
float BathsIndexValue(double baths) {
    const criteria::ChoiceTable& classes = criteria::BathsChoices;
    int code = 0;
    for (int entry = 2; entry <= classes.Count(); ++entry) {
        if (LabelValue(classes.Label(entry)) <= baths) code = criteria::StoredCode(entry);
    }
    return static_cast<float>(code);
}

// Counts the bounds that the area exceeds; a bound belongs to the class below it. 5,000 exceeds
// none and gives entry 2, 5,001 gives entry 3, and an area over twenty acres exceeds all eight and
// gives entry 10.
std::int16_t LotSizeCode(long long squareFeet) {
    const auto above = std::count_if(LotClassBounds.begin(), LotClassBounds.end(),
                                     [&](long long bound) { return squareFeet > bound; });
    return static_cast<std::int16_t>(criteria::StoredCode(2 + static_cast<int>(above)));
}

std::string PackHeader(const ListingHeader& header, int homesWritten) {
    std::string record(HomeRecordLength, ' ');
    // A count set in the header takes precedence over the number of homes written, so the two may
    // differ in the file.
    const int homesCount = header.homesCount.value_or(homesWritten);
    PlaceText(record, database::RequesterNameLayout, header.requesterName, false);
    PlaceText(record, database::HomesCountLayout, std::to_string(homesCount), true);
    PlaceText(record, database::DatabaseDescriptionLayout, header.databaseDescription, false);
    return record;
}

// Starts from a record full of blanks, which serve as the padding PlaceText relies on. Values
// wider than their field are cut, so callers who must not lose text check the width first.
std::string PackHome(const ListingHome& home) {
    std::string record(HomeRecordLength, ' ');
    for (int i = 0; i < database::HomeFieldCount; ++i) {
        const auto field = static_cast<HomeField>(i);
        PlaceText(record, HomeFieldLayouts[i], home[field], IsRightAligned(field));
    }
    return record;
}

std::string PackIndex(const database::IndexRecord& record) {
    // Sized before the call, because PackIndexRecord writes through a bare pointer and cannot make
    // the buffer grow.
    std::string bytes(IndexRecordLength, '\0');
    database::PackIndexRecord(record, bytes.data());
    return bytes;
}

std::string HomeFileContents(const ListingHeader& header, const std::vector<ListingHome>& homes) {
    std::string contents = PackHeader(header, static_cast<int>(homes.size()));
    contents.reserve(static_cast<std::size_t>(HomeRecordLength) * (homes.size() + 1));
    for (const ListingHome& home : homes) contents += PackHome(home);
    return contents;
}

std::string IndexFileContents(const std::vector<ListingHome>& homes) {
    // A record of zeros stands in for the header of the home file. It keeps the two files in step:
    // the first home is record 2 in both.
    std::string contents(IndexRecordLength, '\0');
    contents.reserve(static_cast<std::size_t>(IndexRecordLength) * (homes.size() + 1));
    for (const ListingHome& home : homes) contents += PackIndex(home.index);
    return contents;
}

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view contents) {
    const std::filesystem::path temporary = WriteTemporary(path, contents);
    // An empty path means the contents were not written in full; the rename is then skipped and
    // the old file stays.
    return !temporary.empty() && MoveIntoPlace(temporary, path);
}

bool WriteListingDatabase(const std::string& directory, const std::string& name,
                          const ListingHeader& header, const std::vector<ListingHome>& homes) {
    return WriteListingFiles(std::filesystem::path(directory) / (name + ".HMS"),
                             std::filesystem::path(directory) / (name + ".DAT"), header, homes);
}

// Both temporary files are complete before either target is touched, so a full disk leaves the
// existing pair alone. The index is then moved first and the home file second, and each failure
// removes what was made up to that point.
bool WriteListingFiles(const std::filesystem::path& homePath,
                       const std::filesystem::path& indexPath, const ListingHeader& header,
                       const std::vector<ListingHome>& homes) {
    const std::filesystem::path homeTemporary =
        WriteTemporary(homePath, HomeFileContents(header, homes));
    if (homeTemporary.empty()) return false;
    const std::filesystem::path indexTemporary =
        WriteTemporary(indexPath, IndexFileContents(homes));
    std::error_code ignored;
    if (indexTemporary.empty()) {
        std::filesystem::remove(homeTemporary, ignored);
        return false;
    }
    // The index being replaced is kept aside until the home file is in place too, so that a
    // failure between the two renames puts the old pair back as it was.
    const std::optional<std::filesystem::path> previous = KeepAside(indexPath);
    // Without a way back to the old index the replacement is not attempted. If the move itself
    // failed, the temporary index is already gone and removing it again has no effect.
    if (!previous || !MoveIntoPlace(indexTemporary, indexPath)) {
        std::filesystem::remove(indexTemporary, ignored);
        std::filesystem::remove(homeTemporary, ignored);
        if (previous && !previous->empty()) std::filesystem::remove(*previous, ignored);
        return false;
    }
    if (MoveIntoPlace(homeTemporary, homePath)) {
        // Removed only now, when both new files are in place and the old index is no longer needed
        // for a return.
        if (!previous->empty()) std::filesystem::remove(*previous, ignored);
        return true;
    }
    if (previous->empty()) {
        std::filesystem::remove(indexPath, ignored);  // an index without its home file is none
    } else {
        // Puts the old index back over the new one, to match the home file that was not replaced.
        std::filesystem::rename(*previous, indexPath, ignored);
    }
    return false;
}

}  // namespace tools
