// The database check: the two files' lengths against each other and against whole records, the
// header's count of homes, then every index record with the home record of the same number.
#include "mkdb/database_check.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

#include "criteria/choice_tables.h"
#include "database/listing_files.h"
#include "mkdb/index_columns.h"
#include "mkdb/listing_writer.h"
#include "mkdb/plain_numbers.h"
#include "mkdb/shown_text.h"
#include "platform/system/ascii_text.h"

namespace mkdb {

using platform::ascii_text::Trimmed;

using database::HomeField;
using database::HomeRecordLength;
using database::IndexRecord;
using database::IndexRecordLength;

namespace {

// What the range editors can set: a home outside these is never in any range.
constexpr long long LowestPriceBound = 5000;
// Both ends of each pair count as reachable: CheckRanges compares strictly, so a price of exactly
// 5000 or 9950000 gives no finding and 4999 does.
constexpr long long HighestPriceBound = 9950000;
constexpr long long LowestSquareFeetBound = 100;
constexpr long long HighestSquareFeetBound = 12900;
constexpr float HighestBathsClass = 6;

// Counts that the home record shows and the index record holds: the 16-bit numbers of the index
// named as home fields, in the home record's order.
struct CountField {
    // The index layout's spoken name, as the findings print it.
    std::string_view name;
    HomeField field;
    database::IndexField index;
};

// Built once, on the first call, by looking up each home field's name among the index fields. A
// field with no index counterpart is passed over, and one that holds a code is left to CheckCodes.
const std::vector<CountField>& CountFields() {
    static const std::vector<CountField> fields = [] {
        std::vector<CountField> found;
        // The position in the layout array is also cast to the HomeField value, so the array and
        // the enumeration must keep the same order.
        for (int i = 0; i < database::HomeFieldCount; ++i) {
            const std::optional<database::IndexField> index =
                database::FindIndexField(database::HomeFieldLayouts[i].name);
            if (!index) continue;
            const database::IndexFieldLayout& layout = database::LayoutOf(*index);
            if (layout.Type() == database::IndexType::Int16 && !layout.HoldsCode())
                found.push_back({layout.spoken, static_cast<HomeField>(i), *index});
        }
        return found;
    }();
    return fields;
}

std::string Number(long long value) { return std::to_string(value); }

// The %g form drops trailing zeros, so a value of 3 prints as "3" and 2.5 as "2.5".
std::string Real(float value) {
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%g", static_cast<double>(value));
    return text.data();
}

// Whole numbers from 0 to 6 pass: 2 and 6 do, 2.5 and 7 do not. A NaN fails the first comparison,
// so it is reported like any other wrong value.
bool IsBathsClass(float baths) {
    return baths >= 0 && baths <= HighestBathsClass && baths == std::floor(baths);
}

// Presents bytes in memory as a file, so both forms of the check share one path. The reader keeps
// a view, not a copy: the bytes must outlive it.
CheckedFile InMemory(std::string_view bytes) {
    return {static_cast<std::int64_t>(bytes.size()),
            [bytes](std::int64_t offset, std::span<char> into) {
                // A negative offset is refused before the cast would turn it into a huge one. A
                // read must fit whole: with 100 bytes, 16 bytes at offset 90 would end at 106 and
                // fail.
                if (offset < 0 || static_cast<std::size_t>(offset) + into.size() > bytes.size())
                    return false;
                bytes.copy(into.data(), into.size(), static_cast<std::size_t>(offset));
                return true;
            }};
}

class Checker {
  public:
    // The division counts whole records only; a cut-short last record is left to CheckCutShort.
    // Both files are held by reference and must outlive the checker.
    Checker(const CheckedFile& home, const CheckedFile& index)
        : home_(home),
          index_(index),
          homeRecords_(home.size / HomeRecordLength),
          indexRecords_(index.size / IndexRecordLength) {}

    // File-wide checks come first, so their findings lead the list. The findings are moved out at
    // the end, so a checker serves for one run.
    std::vector<std::string> Run() {
        CheckCutShort("home", home_.size, HomeRecordLength, "the program shows that home blank");
        CheckCutShort("index", index_.size, IndexRecordLength, "the search stops before it");
        CheckPairing();
        CheckReach();
        CheckHeader();
        const long long searched =
            std::min<long long>(indexRecords_, database::HighestRecordNumber);
        // Record 1 is the header's place, so homes start at 2. The first failed read ends the
        // loop, and the line after it says that the check is incomplete.
        for (long long number = 2; number <= searched && !unreadable_; ++number)
            CheckRecord(number);
        if (unreadable_) Add("the files could not be read to their end; the check stopped there");
        return std::move(findings_);
    }

  private:
    void Add(std::string finding) { findings_.push_back(std::move(finding)); }
    void AddForRecord(long long number, const std::string& finding) {
        Add("record " + Number(number) + ": " + finding);
    }

    void CheckCutShort(std::string_view file, std::int64_t size, int length,
                       std::string_view consequence) {
        // With records of 100 bytes, a size of 210 leaves 10 bytes over, and 210 / 100 + 1 names
        // record 3 as the one cut short.
        const std::int64_t rest = size % length;
        if (rest == 0) return;
        Add("record " + Number(static_cast<long long>(size / length) + 1) + " of the " +
            std::string(file) + " file is cut short: " + Number(static_cast<long long>(rest)) +
            " of its " + Number(length) + " bytes; " + std::string(consequence));
    }

    void CheckPairing() {
        // Record 1 is no home, so it is taken off each count; the floor of zero keeps an empty
        // file from counting as minus one home.
        const long long homes = std::max(0LL, homeRecords_ - 1);
        const long long indexed = std::max(0LL, indexRecords_ - 1);
        if (homeRecords_ == 0) Add("the home file has no header record (record 1)");
        if (indexRecords_ == 0) Add("the index file has no record 1");
        // Home n sits in record n + 1. With 3 homes and 5 indexed, the unmatched records are 3 + 2
        // = 5 to 5 + 1 = 6; the opposite case below works the same way with the counts exchanged.
        if (indexed > homes) {
            Add("the index file has " + Number(indexed) + " homes but the home file " +
                Number(homes) + ": a search can find records " + Number(homes + 2) + " to " +
                Number(indexed + 1) + ", which have no home to show");
        } else if (homes > indexed) {
            Add("the home file has " + Number(homes) + " homes but the index file " +
                Number(indexed) + ": no search finds the homes in records " + Number(indexed + 2) +
                " to " + Number(homes + 1));
        }
    }

    // Record numbers are 16-bit: the search never reads an index record past 32,767.
    void CheckReach() {
        // Only the index file's length matters here, because the search walks that file. The loop
        // in Run stops at the same number.
        const long long highest = database::HighestRecordNumber;
        if (indexRecords_ <= highest) return;
        Add("the index file has " + Number(indexRecords_) +
            " records, but the search reads only records 1 to " + Number(highest) +
            ": the homes of records " + Number(highest + 1) + " to " + Number(indexRecords_) +
            " are never searched");
    }

    // A failed read here also stops the record checks in Run, since they share the unreadable_
    // flag.
    void CheckHeader() {
        if (homeRecords_ == 0) return;
        const database::HomeRecord record = HomeAt(1);
        if (unreadable_) return;
        const database::HeaderRecord header =
            database::UnpackHeaderRecord(record.bytes.data(), false);
        const std::optional<long long> count = ParseWholeNumber(Trimmed(header.homesCount));
        // An empty optional differs from every number, so a count that does not parse is reported
        // too, quoted as it stands in the header.
        if (count != homeRecords_ - 1) {
            Add("the header gives the number of homes as " + QuotedText(header.homesCount) +
                ", but the home file holds " + Number(homeRecords_ - 1));
        }
    }

    // The index record is checked by itself first, then against its home record.
    void CheckRecord(long long number) {
        std::array<char, IndexRecordLength> bytes{};
        if (!index_.read((number - 1) * IndexRecordLength, bytes)) {
            unreadable_ = true;
            return;
        }
        const IndexRecord index = database::UnpackIndexRecord(bytes.data());
        CheckCodes(number, index);
        CheckRanges(number, index);
        // An index record past the home file's end still had its codes and ranges checked; there
        // is just no home to compare it with, which CheckPairing has already reported.
        if (number > homeRecords_) return;
        const database::HomeRecord home = HomeAt(number);
        if (!unreadable_) CheckShownNumbers(number, index, home);
    }

    // Record numbers start at 1, so record 1 lies at offset 0. After a failed read the returned
    // record means nothing: callers must look at unreadable_ before using it.
    database::HomeRecord HomeAt(long long number) {
        database::HomeRecord home;
        if (!home_.read((number - 1) * HomeRecordLength, home.bytes)) unreadable_ = true;
        return home;
    }

    void CheckCodes(long long number, const IndexRecord& index) {
        for (const IndexColumn& field : IndexColumns) {
            // Columns without a choice table hold plain numbers, which CheckRanges and
            // CheckShownNumbers look at.
            if (field.table == nullptr) continue;
            const auto code = static_cast<int>(database::IndexValue(index, field.field));
            if (!field.table->IsStoredCode(code)) {
                AddForRecord(number, std::string(field.Layout().spoken) + " code " + Number(code) +
                                         " is not in its table (0 to " +
                                         Number(field.table->Count() - 1) + ")");
            }
        }
        if (!IsBathsClass(index.baths)) {
            AddForRecord(number, "baths value " + Real(index.baths) +
                                     " is not a bath class from 0 to 6, so a minimum-baths "
                                     "search compares it wrongly");
        }
    }

    void CheckRanges(long long number, const IndexRecord& index) {
        // The message spells the bounds out as text, so a change to the constants must be made
        // there too; the same goes for square feet below.
        if (index.price < LowestPriceBound || index.price > HighestPriceBound) {
            AddForRecord(number, "price " + Number(index.price) +
                                     " is outside every price range (5000 to 9950000)");
        }
        if (index.squareFeet < LowestSquareFeetBound || index.squareFeet > HighestSquareFeetBound) {
            AddForRecord(number, "square feet " + Number(index.squareFeet) +
                                     " is outside every square-feet range (100 to 12900)");
        }
        for (const CountField& field : CountFields()) {
            const auto value = static_cast<long long>(database::IndexValue(index, field.index));
            // A negative square footage is already below the lowest bound and was reported above,
            // so it is not reported twice.
            if (field.field != HomeField::squareFeet && value < 0)
                AddForRecord(number,
                             std::string(field.name) + " " + Number(value) + " is below zero");
        }
    }

    // A home shows one number and is searched by another.
    void CheckShownNumber(long long number, std::string_view name, std::string_view shown,
                          long long searched) {
        // Shown text that is not a whole number gives no finding, because there is nothing to
        // compare. A home shown with 3 but indexed with 4 does.
        const std::optional<long long> value = ParseWholeNumber(Trimmed(shown));
        if (value && *value != searched) {
            AddForRecord(number, std::string(name) + " shown as " + ShownText(Trimmed(shown)) +
                                     " but searched as " + Number(searched));
        }
    }

    void CheckShownNumbers(long long number, const IndexRecord& index,
                           const database::HomeRecord& home) {
        // The price is compared by name here, and the 16-bit counts follow from the list.
        CheckShownNumber(number, "price", home.Field(HomeField::price), index.price);
        for (const CountField& field : CountFields()) {
            CheckShownNumber(number, field.name, home.Field(field.field),
                             static_cast<long long>(database::IndexValue(index, field.index)));
        }
        const std::optional<double> baths = ParseDecimal(Trimmed(home.Field(HomeField::baths)));
        // The shown decimal is first turned into its index value by BathsIndexValue, so the two
        // are compared on the same scale. An index value that is no bath class was already
        // reported by CheckCodes and is passed over.
        if (baths && IsBathsClass(index.baths) && BathsIndexValue(*baths) != index.baths) {
            AddForRecord(number, "baths shown as " +
                                     ShownText(Trimmed(home.Field(HomeField::baths))) +
                                     " but searched as bath class " + Real(index.baths));
        }
    }

    const CheckedFile& home_;
    const CheckedFile& index_;
    long long homeRecords_;
    long long indexRecords_;
    // Set by any failed read and never cleared, so one failure ends the whole run.
    bool unreadable_ = false;
    std::vector<std::string> findings_;
};

}  // namespace

std::vector<std::string> CheckListingFiles(const CheckedFile& home, const CheckedFile& index) {
    return Checker(home, index).Run();
}

std::vector<std::string> CheckListingFiles(std::string_view homeBytes,
                                           std::string_view indexBytes) {
    // The two temporary files last until the end of this full expression, which is long enough for
    // the references the checker holds.
    return Checker(InMemory(homeBytes), InMemory(indexBytes)).Run();
}

}  // namespace mkdb
