// The rules every listing source's rows go through (the builder's own columns, or a column
// map's), shared by the files that hold them: own_columns.cpp and mapped_columns.cpp.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/listing_files.h"
#include "mkdb/column_map.h"
#include "mkdb/csv_listings.h"
#include "mkdb/csv_reader.h"
#include "mkdb/index_columns.h"
#include "mkdb/shown_text.h"
#include "mkdb/value_rules.h"

namespace mkdb::listing_rules {

using database::HomeField;
using database::IndexRecord;

inline constexpr long long HighestPrice = 9999999;  // seven digits, the width of the price field
inline constexpr long long HighestCount = 32767;    // signed 16-bit
inline constexpr long long HighestLotArea = 2147483647;
inline constexpr int MostErrors = 100;

// A value refused, and why.
using Refusal = std::optional<std::string>;

inline std::string Quoted(std::string_view text) { return QuotedText(text); }

inline int FieldWidth(HomeField field) {
    return database::HomeFieldLayouts[static_cast<int>(field)].width;
}

inline long long Power10(int exponent) {
    long long value = 1;
    while (exponent-- > 0) value *= 10;
    return value;
}

// The label `value` of the column's table stored in `index`; why not, when it cannot be.
Refusal StoreLabel(const IndexColumn& column, std::string_view value, IndexRecord& index);

// A column of the file: the home field it fills and the index field it sets, one or both.
struct Column {
    std::string name;
    std::optional<HomeField> field;
    const IndexColumn* index = nullptr;
};

// How a field that a column map names takes its value from the spreadsheet's text.
enum class MappedField {
    Price,        // a whole number, as exports write it; every home needs one
    Count,        // a whole number of the index: bedrooms, square feet, garage size
    Baths,        // a number of baths, or of full and half baths
    LotArea,      // the lot's area in square feet or in acres
    Area,         // an area label, or a city or ZIP code of the areas file
    Heat,         // a heating text, matched to a heat label
    LotFeature,   // lot features, matched to lot-description labels
    ListingTerm,  // listing terms, matched to financing labels
    Notes,        // the four notes lines, the text wrapped at blanks
    Text,         // every other field: its text, cut to the field's width
};
inline constexpr int MappedFieldCount = static_cast<int>(MappedField::Text) + 1;

// The rules every source's rows go through, whatever the format: the header row bound to the
// builder's own columns or through a column map, then each row made a home or refused with its
// place. csv_listings.cpp reads a CSV file through them, and other formats through ListingRows.
class ListingRowRules {
  public:
    ListingRowRules(std::string_view fileName, const HomeSink& sink, const ReadOptions& options)
        : fileName_(fileName), sink_(sink), options_(options) {}

    ListingReport Read(csv::Reader& reader);

    // The header row; false when the rows after it cannot be read.
    bool Header(const SourceRow& row) { return options_.map ? BindMapped(row) : BindHeader(row); }

    // One row after the header; false once no more rows are taken.
    bool TakeRow(const SourceRow& row);

    // A problem of the source itself (where it stops being readable, said in full), unless
    // reading stopped.
    void SourceError(const std::string& message);

    ListingReport Finish();

    // The builder's own header row, as if read from line 1.
    bool BindOwnColumns();

    // One row after the header by itself, as ReadHomes reads it: its errors alone, in parts.
    void ReadRow(const SourceRow& row, std::vector<FieldProblem>& problems);

    RowPlace place;  // names a place in the rows other than by line and column

  private:
    // The name of the header's column `column` (from 1), empty when it has none.
    std::string_view ColumnName(int column) const;

    std::string Where(int line, int column) const;

    void Error(int line, int column, std::string_view message);

    void Warning(int line, int column, std::string_view message);

    bool BindHeader(const SourceRow& header);

    bool HasColumn(std::string_view name) const;

    void BindColumn(const SourceField& header);

    static std::string UnknownColumnMessage(std::string_view name);

    void ReadHome(const SourceRow& row);

    void ReadValue(int index, const SourceField& field, ListingHome& home);

    // ------------------------------------------------------------------------------------------
    // A spreadsheet read through a column map

    struct Bound {
        const MapLine* line;
        std::vector<int> columns;  // from 0
    };

    void MapError(int line, const std::string& message);

    bool BindMapped(const SourceRow& header);

    std::string MissingHeader(const std::string& name) const;

    // "$125,000", "125000.00", "2.5": a number as exports write them.
    static std::optional<double> ExportNumber(std::string_view text);

    std::optional<long long> MappedWhole(std::string_view text, long long highest,
                                         Refusal& refusal);

    // The text of a field made of several headers: their values joined by one blank.
    static std::string Joined(const SourceRow& row, const Bound& bound, std::string_view between);

    // Stores a text cut to its field's width; whether it had to be cut.
    static bool StoreCut(HomeField field, std::string_view value, ListingHome& home);

    // The four notes lines: the text wrapped at blanks; whether some of it was left out.
    static bool StoreNotes(std::string_view value, ListingHome& home);

    static std::string BathsText(double baths);

    struct GroupEntry {
        std::string_view field;
        std::string text;
    };

    // Gives the fields of a group (lot descriptions A and B; financing 1 to 4) the labels found
    // in their texts, in turn.
    template <typename Labels>
    void FillGroup(const std::vector<GroupEntry>& entries, Labels labelsFor,
                   UnmatchedValues& unmatchedValues, ListingHome& home);

    // What the bound fields of one row have given so far.
    struct MappedHome {
        ListingHome home;
        std::optional<double> bathsTotal, bathsFull, bathsHalf;
        double lotAcres = -1;  // below 0: not given
        std::optional<long long> lotSquareFeet;
        std::vector<GroupEntry> lots;
        std::vector<GroupEntry> terms;
        std::vector<std::string> cut;
        bool unmatchedArea = false;
    };

    // One bound field of a row, with its headers' values joined by one blank.
    struct MappedValue {
        const SourceRow& row;
        const Bound& bound;
        std::string_view name;
        int column;  // the first header's, from 0
        std::string text;
    };

    using MappedHandler = void (ListingRowRules::*)(const MappedValue&, MappedHome&);
    struct MappedFieldHandler {
        MappedField field;
        MappedHandler read;
    };
    static const std::array<MappedFieldHandler, MappedFieldCount> MappedHandlers;
    friend constexpr bool HandlersInFieldOrder();

    void ReadMappedHome(const SourceRow& row);

    void ReadMappedField(const SourceRow& row, const Bound& bound, MappedHome& mapped);

    void RefuseMapped(const MappedValue& value, const std::string& why);

    // The value as a whole number of at most `highest`; none after a refusal.
    std::optional<long long> MappedWholeOf(const MappedValue& value, long long highest);

    void ReadMappedPrice(const MappedValue& value, MappedHome& mapped);

    void ReadMappedCount(const MappedValue& value, MappedHome& mapped);

    // The value as a number of at most a billion; none when blank or after a refusal.
    std::optional<double> MappedMeasureOf(const MappedValue& value);

    // A map gives baths whole or as full and half baths (never in acres).
    void ReadMappedBaths(const MappedValue& value, MappedHome& mapped);

    // A map gives the lot's area in square feet or in acres.
    void ReadMappedLotArea(const MappedValue& value, MappedHome& mapped);

    // The first header whose text is a line of the areas file or an area label gives the area.
    void ReadMappedArea(const MappedValue& value, MappedHome& mapped);

    void ReadMappedHeat(const MappedValue& value, MappedHome& mapped);

    void ReadMappedLotFeature(const MappedValue& value, MappedHome& mapped);

    void ReadMappedListingTerm(const MappedValue& value, MappedHome& mapped);

    void ReadMappedNotes(const MappedValue& value, MappedHome& mapped);

    void ReadMappedText(const MappedValue& value, MappedHome& mapped);

    // The total of baths, when given or made of full and half baths.
    static void StoreMappedBaths(MappedHome& mapped);

    // The square feet when given, else the acres.
    static void StoreMappedLotSize(MappedHome& mapped);

    void Summarise();

    UnmatchedValues heat_{"a heating text", "matched no heat label"};
    UnmatchedValues lots_{"a lot feature", "matched no lot-description label"};
    UnmatchedValues terms_{"a listing term", "matched no financing label"};
    UnmatchedValues areas_{"an area text", "matched no area label and no line of the areas file"};
    UnmatchedValues cut_{"a text longer than its field", "was cut to fit"};
    int areaFailures_ = 0;
    std::vector<Bound> bound_;

    static int QuestionMarks(std::string_view text);

    std::string_view fileName_;
    const HomeSink& sink_;
    const ReadOptions& options_;
    std::vector<Column> columns_;
    ListingReport report_;
    int errorCount_ = 0;
    bool stopped_ = false;                                // at the first row past the most homes
    std::vector<FieldProblem>* fieldProblems_ = nullptr;  // where ReadRow's errors go, in parts
};

}  // namespace mkdb::listing_rules
