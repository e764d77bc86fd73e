// Writer of listing databases: record images of the header, home and index records, and the
// two files written through temporary names.
#include "mkdb/listing_writer.h"

#include <algorithm>
#include <charconv>

#include "criteria/choice_tables.h"
#include "mkdb/database_writer.h"
#include "platform/system/safe_files.h"

namespace mkdb {

using database::HomeField;
using database::HomeFieldLayouts;
using database::HomeRecordLength;
using database::IndexRecordLength;

namespace {

// Turns a header and a list of homes, held as texts and index records, into the fixed-length
// records of the two files of a listing database. PackHeader and PackHome lay texts over a blank
// record through PlaceText, while PackIndex fills a zeroed one; the two contents functions string
// such records together in the order of the homes. BathsIndexValue and LotSizeCode turn measures
// into the codes kept in index records. WriteFileAtomically puts finished bytes in place by
// renaming a temporary file.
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
// The table has two entries more than there are bounds, as its first entry is no class and the
// last class has no upper bound: 8 bounds make 9 classes and 10 entries.
static_assert(LotClassBounds.size() + 2 == criteria::LotSizeChoiceEntries.size());

enum class Alignment { Left, Right };

// Relies on HomeFieldLayouts standing in the order of HomeField, as FindHomeField and PackHome do
// too.
const database::FieldLayout& LayoutOf(HomeField field) {
    return HomeFieldLayouts[static_cast<int>(field)];
}

// Writes `value` into `record` at `layout`, padded with blanks (already there) or cut to fit.
void PlaceText(std::string& record, const database::FieldLayout& layout, std::string_view value,
               Alignment alignment) {
    const std::size_t width = static_cast<std::size_t>(layout.width);
    const std::string_view text = value.substr(0, width);
    // A right-aligned text ends in the field's last column: 3 characters in a width of 7 start 4
    // further on.
    const std::size_t start = alignment == Alignment::Right ? width - text.size() : 0;
    record.replace(static_cast<std::size_t>(layout.offset) + start, text.size(), text);
}

// The baths value a bath-class label stands for ("2.5" -> 2.5).
double LabelValue(std::string_view label) {
    double value = 0;
    // Reading stops at the first character that is no part of the number; a label that does not
    // begin with a number leaves the 0.
    std::from_chars(label.data(), label.data() + label.size(), value);
    return value;
}

}  // namespace

bool IsRightAligned(HomeField field) {
    return std::find(RightAlignedFields.begin(), RightAlignedFields.end(), field) !=
           RightAlignedFields.end();
}

std::optional<HomeField> FindHomeField(std::string_view name) {
    for (int i = 0; i < database::HomeFieldCount; ++i) {
        if (HomeFieldLayouts[i].name == name) return static_cast<HomeField>(i);
    }
    return std::nullopt;
}

bool FitsField(HomeField field, std::string_view value) {
    return value.size() <= static_cast<std::size_t>(LayoutOf(field).width);
}

float BathsIndexValue(double baths) {
    const criteria::ChoiceTable& classes = criteria::BathsChoices;
    int code = 0;
    // The last entry not above `baths` wins, so the labels must rise down the table, and those
    // from entry 2 on must begin with a number. For 2.25 baths the last match is 2.0, which gives
    // code 3.
    for (int entry = 2; entry <= classes.Count(); ++entry) {
        if (LabelValue(classes.Label(entry)) <= baths) code = criteria::StoredCode(entry);
    }
    return static_cast<float>(code);
}

std::int16_t LotSizeCode(long long squareFeet) {
    // Counts the bounds strictly below the area, which keeps each bound in its own class. 43560 is
    // above 3 bounds, so entry 5 and code 4; 43561 is above 4, so code 5.
    const auto above = std::count_if(LotClassBounds.begin(), LotClassBounds.end(),
                                     [&](long long bound) { return squareFeet > bound; });
    return static_cast<std::int16_t>(criteria::StoredCode(2 + static_cast<int>(above)));
}

std::optional<long long> LotAreaForCode(int code) {
    const int classes = static_cast<int>(LotClassBounds.size()) + 1;
    if (code < 1 || code > classes) return std::nullopt;
    // Code 4 gives its own bound, 43560; code 9 has no bound and gives 871200 + 1.
    return code <= static_cast<int>(LotClassBounds.size()) ? LotClassBounds[code - 1]
                                                           : LotClassBounds.back() + 1;
}

std::string PackHeader(const ListingHeader& header, int homesWritten) {
    std::string record(HomeRecordLength, ' ');
    const int homesCount = header.homesCount.value_or(homesWritten);
    PlaceText(record, database::RequesterNameLayout, header.requesterName, Alignment::Left);
    PlaceText(record, database::HomesCountLayout, std::to_string(homesCount), Alignment::Right);
    PlaceText(record, database::DatabaseDescriptionLayout, header.databaseDescription,
              Alignment::Left);
    return record;
}

std::string PackHome(const ListingHome& home) {
    std::string record(HomeRecordLength, ' ');
    for (int i = 0; i < database::HomeFieldCount; ++i) {
        const auto field = static_cast<HomeField>(i);
        PlaceText(record, HomeFieldLayouts[i], home[field],
                  IsRightAligned(field) ? Alignment::Right : Alignment::Left);
    }
    return record;
}

std::string PackIndex(const database::IndexRecord& record) {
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
    // The zero record stands where the home file has its header, so a home has the same record
    // number in both files.
    std::string contents(IndexRecordLength, '\0');
    contents.reserve(static_cast<std::size_t>(IndexRecordLength) * (homes.size() + 1));
    for (const ListingHome& home : homes) contents += PackIndex(home.index);
    return contents;
}

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view contents) {
    platform::MaybeProblem problem;
    const std::filesystem::path parent = path.parent_path();
    // The temporary file must be in the target's own directory, since a rename cannot cross file
    // systems. A bare file name has an empty parent, hence the dot.
    platform::safe_files::Directory directory =
        platform::safe_files::Directory::Open(parent.empty() ? "." : parent.string(), problem);
    if (!directory.IsOpen()) return false;
    std::string temporary;
    platform::safe_files::File file =
        directory.CreateUnique("." + path.filename().string() + ".new-", temporary, problem);
    if (!file.IsOpen()) return false;
    // Closing comes before the rename because a write error may show only then, and the old file
    // must still be in place at that point.
    if (file.WriteAll(contents) && file.Close() &&
        directory.Rename(temporary, path.filename().string(), problem))
        return true;
    directory.Remove(temporary);
    return false;
}

bool WriteListingDatabase(const std::string& directory, const std::string& name,
                          const ListingHeader& header, const std::vector<ListingHome>& homes) {
    return !WritePair(directory, name, header, homes);
}

}  // namespace mkdb
