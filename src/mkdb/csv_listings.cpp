// Homes from CSV: the header row binds each column to a home field, an index field or both;
// every further row fills one home, and a value that cannot be stored exactly is an error.
#include "mkdb/csv_listings.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>

#include "criteria/choice_tables.h"
#include "info/site_texts.h"
#include "mkdb/column_map.h"
#include "mkdb/csv_reader.h"
#include "mkdb/index_columns.h"
#include "mkdb/plain_numbers.h"
#include "mkdb/shown_text.h"
#include "mkdb/value_rules.h"
#include "platform/system/ascii_text.h"

namespace mkdb {

using platform::ascii_text::SameIgnoringCase;
using platform::ascii_text::SpacesAndTabs;
using platform::ascii_text::Trimmed;
using platform::ascii_text::TrimmedEnd;

using database::HomeField;
using database::IndexRecord;

namespace {

constexpr long long HighestPrice = 9999999;  // seven digits, the width of the price field
constexpr long long HighestCount = 32767;    // signed 16-bit
constexpr long long HighestLotArea = 2147483647;
constexpr int MostErrors = 100;

// A value refused, and why.
using Refusal = std::optional<std::string>;

std::string Quoted(std::string_view text) { return QuotedText(text); }

// A whole number of digits only, at most `highest`.
std::optional<long long> WholeNumber(std::string_view text, long long highest, Refusal& refusal) {
    if (!IsAllDigits(text)) {
        refusal = Quoted(text) + " is not a whole number (digits only, like 1250)";
        return std::nullopt;
    }
    const std::optional<long long> value = ParseWholeNumber(text);
    if (!value || *value > highest) {
        refusal = Quoted(text) + " does not fit its field: at most " + std::to_string(highest);
        return std::nullopt;
    }
    return value;
}

int FieldWidth(HomeField field) {
    return database::HomeFieldLayouts[static_cast<int>(field)].width;
}

long long Power10(int exponent) {
    long long value = 1;
    while (exponent-- > 0) value *= 10;
    return value;
}

// The labels of a table that name a choice (entry 1 leaves the item out), for messages.
std::string LabelList(const criteria::ChoiceTable& table) {
    std::string list;
    for (int entry = 2; entry <= table.Count(); ++entry) {
        list += (entry == 2 ? "" : ", ") + std::string(table.Label(entry));
    }
    return list;
}

std::string LabelRefusal(const criteria::ChoiceTable& table, std::string_view value) {
    for (int entry = 2; entry <= table.Count(); ++entry) {
        if (SameIgnoringCase(table.Label(entry), value)) {
            return Quoted(value) + " is not one of its labels; did you mean " +
                   Quoted(table.Label(entry)) + "?";
        }
    }
    return Quoted(value) + " is not one of its labels: " + LabelList(table);
}

Refusal StoreLabel(const IndexColumn& column, std::string_view value, IndexRecord& index) {
    const int entry = column.table->FindEntry(value);
    if (entry == 0) return LabelRefusal(*column.table, value);
    if (entry == 1 && column.required)
        return Quoted(value) + " names no " + std::string(column.name) + ", and one is required";
    database::Int16Field(index, column.field) =
        static_cast<std::int16_t>(criteria::StoredCode(entry));
    return std::nullopt;
}

Refusal StoreIndexValue(const IndexColumn& column, std::string_view value, IndexRecord& index) {
    Refusal refusal;
    switch (column.meaning) {
        case Meaning::Price:
            if (const auto price = WholeNumber(value, HighestPrice, refusal))
                index.price = static_cast<std::int32_t>(*price);
            break;
        case Meaning::Count: {
            const HomeField field = *FindHomeField(column.name);
            const long long highest = std::min(HighestCount, Power10(FieldWidth(field)) - 1);
            if (const auto count = WholeNumber(value, highest, refusal))
                database::Int16Field(index, column.field) = static_cast<std::int16_t>(*count);
            break;
        }
        case Meaning::Baths:
            if (const auto baths = ParseDecimal(value))
                index.baths = BathsIndexValue(*baths);
            else
                refusal = Quoted(value) + " is not a number of baths (like 2 or 2.5)";
            break;
        case Meaning::LotArea:
            if (const auto area = WholeNumber(value, HighestLotArea, refusal))
                database::Int16Field(index, column.field) = LotSizeCode(*area);
            break;
        case Meaning::Label:
            refusal = StoreLabel(column, value, index);
            break;
    }
    return refusal;
}

// Printable ASCII stands for itself in code page 437.
bool IsPrintableAscii(std::string_view text) {
    unsigned outside = 0;
    for (const char c : text) outside |= static_cast<unsigned char>(c - 0x20) >= 0x5F;
    return outside == 0;
}

Refusal StoreText(HomeField field, std::string_view value, ListingHome& home) {
    const bool printable = IsPrintableAscii(value);
    if (!printable && !IsUtf8(value)) return std::string("not UTF-8 text; save the file as UTF-8");
    std::string text = printable ? std::string(value) : info::ToCodePage437(value);
    const int width = FieldWidth(field);
    if (text.size() > static_cast<std::size_t>(width)) {
        return "text of " + std::to_string(text.size()) +
               " characters is longer than the field's " + std::to_string(width);
    }
    home[field] = std::move(text);
    return std::nullopt;
}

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
constexpr int MappedFieldCount = static_cast<int>(MappedField::Text) + 1;

// How a map's text is matched to the labels of a table.
struct MappedLabels {
    const criteria::ChoiceTable* table;
    MappedField field;
};

constexpr std::array<MappedLabels, 4> MappedLabelFields{{
    {&criteria::AreaChoices, MappedField::Area},
    {&criteria::HeatChoices, MappedField::Heat},
    {&criteria::LotDescriptionChoices, MappedField::LotFeature},
    {&criteria::FinancingChoices, MappedField::ListingTerm},
}};

constexpr MappedField MappedFieldOf(const IndexColumn& column) {
    switch (column.meaning) {
        case Meaning::Price:
            return MappedField::Price;
        case Meaning::Count:
            return MappedField::Count;
        case Meaning::Baths:
            return MappedField::Baths;
        case Meaning::LotArea:
            return MappedField::LotArea;
        case Meaning::Label:
            break;
    }
    for (const MappedLabels& labels : MappedLabelFields) {
        if (labels.table->name == column.table->name) return labels.field;
    }
    return MappedField::Text;
}

// Each code read through a map has its way of matching labels.
constexpr bool LabelsMatchedForEveryCode() {
    for (const IndexColumn& column : IndexColumns) {
        if (column.meaning == Meaning::Label && MappedFieldOf(column) == MappedField::Text)
            return false;
    }
    return true;
}
static_assert(LabelsMatchedForEveryCode());

MappedField MappedFieldOf(std::string_view name) {
    if (name == "notes") return MappedField::Notes;
    const IndexColumn* column = FindIndexColumn(name);
    return column ? MappedFieldOf(*column) : MappedField::Text;
}

bool IsBlankRow(const SourceRow& row) {
    return std::all_of(row.fields.begin(), row.fields.end(), [](const SourceField& field) {
        return !field.cut && Trimmed(field.text, SpacesAndTabs).empty();
    });
}

// The rules every source's rows go through, whatever the format: the header row bound to the
// builder's own columns or through a column map, then each row made a home or refused with its
// place. A CSV file is read through them here; other formats through ListingRows.
class ListingRowRules {
  public:
    ListingRowRules(std::string_view fileName, const HomeSink& sink, const ReadOptions& options)
        : fileName_(fileName), sink_(sink), options_(options) {}

    ListingReport Read(csv::Reader& reader) {
        SourceRow row;
        if (!reader.Next(row)) {
            if (!reader.Error() && !reader.ReadFailed())
                Error(1, 0, "no header row: the file is empty");
        } else if (Header(row)) {
            while (reader.Next(row) && TakeRow(row)) {
            }
        }
        if (reader.Error() && errorCount_ < MostErrors && !stopped_)
            Error(reader.Error()->line, reader.Error()->column, reader.Error()->message);
        if (reader.ReadFailed() && !stopped_)
            Error(row.line, 0, "the file could not be read to its end");
        return Finish();
    }

    // The header row; false when the rows after it cannot be read.
    bool Header(const SourceRow& row) { return options_.map ? BindMapped(row) : BindHeader(row); }

    // One row after the header; false once no more rows are taken.
    bool TakeRow(const SourceRow& row) {
        if (IsBlankRow(row)) return true;
        if (report_.homes == MostHomes) {
            Error(row.line, 0,
                  "more than 32,766 homes, the most a database can hold; nothing written");
            stopped_ = true;
            return false;
        }
        if (options_.map) {
            ReadMappedHome(row);
        } else {
            ReadHome(row);
        }
        return true;
    }

    // A problem of the source itself (where it stops being readable, said in full), unless
    // reading stopped.
    void SourceError(const std::string& message) {
        if (stopped_) return;
        if (++errorCount_ <= MostErrors) report_.errors.push_back(message);
    }

    ListingReport Finish() {
        Summarise();
        if (errorCount_ > MostErrors) {
            report_.errors.push_back("... and " + std::to_string(errorCount_ - MostErrors) +
                                     " more errors");
        }
        return std::move(report_);
    }

    // The builder's own header row, as if read from line 1.
    bool BindOwnColumns() {
        SourceRow header;
        header.line = 1;
        for (std::string_view name : CsvColumnNames())
            header.fields.push_back(SourceField{std::string(name), 1, name.size(), false});
        header.fieldCount = header.fields.size();
        return BindHeader(header);
    }

    // One row after the header by itself, as ReadHomes reads it: its errors alone, in parts.
    void ReadRow(const SourceRow& row, std::vector<FieldProblem>& problems) {
        report_ = ListingReport{};
        errorCount_ = 0;
        problems.clear();
        fieldProblems_ = &problems;
        if (!IsBlankRow(row)) ReadHome(row);
        fieldProblems_ = nullptr;
    }

    RowPlace place;  // names a place in the rows other than by line and column

  private:
    // The name of the header's column `column` (from 1), empty when it has none.
    std::string_view ColumnName(int column) const {
        const bool named = column > 0 && column <= static_cast<int>(columns_.size());
        return named ? std::string_view(columns_[column - 1].name) : "";
    }

    std::string Where(int line, int column) const {
        if (place) return place(line, ColumnName(column));
        std::string where = ShownText(fileName_) + " line " + std::to_string(line);
        if (column > 0) {
            where += ", column " + std::to_string(column);
            if (!ColumnName(column).empty()) where += " (" + ShownText(ColumnName(column)) + ")";
        }
        return where;
    }

    void Error(int line, int column, std::string_view message) {
        if (++errorCount_ > MostErrors) return;
        if (fieldProblems_) {
            fieldProblems_->push_back(
                {ShownText(ColumnName(column)), Where(line, column), std::string(message)});
            return;
        }
        report_.errors.push_back(Where(line, column) + ": " + std::string(message));
    }

    void Warning(int line, int column, std::string_view message) {
        if (report_.warnings.size() == static_cast<std::size_t>(MostErrors)) {
            report_.warnings.push_back("... and more warnings of the same kind");
        } else if (report_.warnings.size() < static_cast<std::size_t>(MostErrors)) {
            report_.warnings.push_back(Where(line, column) + ": warning: " + std::string(message));
        }
    }

    bool BindHeader(const SourceRow& header) {
        const int before = errorCount_;
        if (header.fieldCount > MostRowFields) {
            Error(header.line, 0,
                  "more than " + std::to_string(MostRowFields) + " columns in the header row");
            return false;
        }
        for (const SourceField& field : header.fields) BindColumn(field);
        for (const IndexColumn& column : IndexColumns) {
            if (column.required && !HasColumn(column.name)) {
                Error(header.line, 0,
                      "no " + std::string(column.name) + " column; price and area are required");
            }
        }
        return errorCount_ == before;
    }

    bool HasColumn(std::string_view name) const {
        return std::any_of(columns_.begin(), columns_.end(),
                           [&](const Column& column) { return column.name == name; });
    }

    void BindColumn(const SourceField& header) {
        const std::string name(Trimmed(header.text, SpacesAndTabs));
        const auto twin = std::find_if(columns_.begin(), columns_.end(),
                                       [&](const Column& column) { return column.name == name; });
        const int twinNumber = static_cast<int>(twin - columns_.begin()) + 1;
        const bool named = !name.empty();
        columns_.push_back(Column{name, FindHomeField(name), FindIndexColumn(name)});
        const Column& column = columns_.back();
        const int number = static_cast<int>(columns_.size());
        if (!named) {
            Error(1, number, "a column without a name");
        } else if (header.cut || (!column.field && !column.index)) {
            Error(1, number, UnknownColumnMessage(name));
        } else if (twinNumber < number) {
            Error(1, number, "named twice (also column " + std::to_string(twinNumber) + ")");
        }
    }

    static std::string UnknownColumnMessage(std::string_view name) {
        for (std::string_view known : CsvColumnNames()) {
            if (SameIgnoringCase(known, name))
                return "not a column name; did you mean " + Quoted(known) + "?";
        }
        return "not a column name (the manual lists them)";
    }

    void ReadHome(const SourceRow& row) {
        const std::size_t expected = columns_.size();
        if (row.fieldCount > expected) {
            const int line = row.fields.size() > expected ? row.fields[expected].line : row.line;
            Error(line, static_cast<int>(expected) + 1,
                  "more fields than the header's " + std::to_string(expected) + " columns");
            return;
        }
        if (row.fieldCount < expected) {
            Error(row.fields.back().line, static_cast<int>(row.fields.size()) + 1,
                  "missing: the row has " + std::to_string(row.fields.size()) +
                      " fields where the header has " + std::to_string(expected));
            return;
        }
        ListingHome home;
        const int before = errorCount_;
        for (std::size_t i = 0; i < expected; ++i)
            ReadValue(static_cast<int>(i), row.fields[i], home);
        ++report_.homes;
        if (errorCount_ == before && errorCount_ == 0) sink_(std::move(home));
    }

    void ReadValue(int index, const SourceField& field, ListingHome& home) {
        const Column& column = columns_[index];
        const std::string_view value =
            FormulaUnguarded(column.index ? Trimmed(field.text, SpacesAndTabs)
                                          : TrimmedEnd(field.text, SpacesAndTabs));
        Refusal refusal;
        if (field.cut) {
            refusal = column.index ? QuotedText(value, true) + " is far too long for its field"
                                   : "text of " + std::to_string(field.characters) +
                                         " characters is longer than the field's " +
                                         std::to_string(FieldWidth(*column.field));
        } else if (value.empty()) {
            if (column.index && column.index->required) refusal = "blank, but every home needs one";
        } else if (column.index) {
            const std::optional<std::string> area =
                options_.areas && column.index->field == database::IndexField::Area
                    ? options_.areas->Find(value)
                    : std::nullopt;
            refusal = StoreIndexValue(*column.index, area ? *area : value, home.index);
        }
        if (!refusal && column.field && !value.empty())
            refusal = StoreText(*column.field, value, home);
        if (refusal) {
            Error(field.line, index + 1, *refusal);
        } else if (column.field && !value.empty() && home[*column.field] != value) {
            const int unmapped = QuestionMarks(home[*column.field]) - QuestionMarks(value);
            if (unmapped > 0) {
                Warning(field.line, index + 1,
                        std::to_string(unmapped) + (unmapped == 1 ? " character" : " characters") +
                            " not in the PC character set, stored as \"?\"");
            }
        }
    }

    // ------------------------------------------------------------------------------------------
    // A spreadsheet read through a column map

    struct Bound {
        const MapLine* line;
        std::vector<int> columns;  // from 0
    };

    void MapError(int line, const std::string& message) {
        ++errorCount_;
        if (errorCount_ <= MostErrors)
            report_.errors.push_back(ShownText(options_.map->fileName) + " line " +
                                     std::to_string(line) + ": " + message);
    }

    bool BindMapped(const SourceRow& header) {
        const int before = errorCount_;
        std::map<std::string, std::vector<int>> byName;
        for (const SourceField& field : header.fields) {
            columns_.push_back(
                Column{std::string(Trimmed(field.text, SpacesAndTabs)), std::nullopt, nullptr});
            byName[columns_.back().name].push_back(static_cast<int>(columns_.size()) - 1);
        }
        for (const MapLine& line : options_.map->lines) {
            Bound bound{&line, {}};
            for (const std::string& name : line.headers) {
                const auto found = byName.find(name);
                if (found == byName.end()) {
                    if (!options_.map->headersOptional) MapError(line.line, MissingHeader(name));
                } else if (found->second.size() > 1) {
                    MapError(line.line, QuotedText(name) + " names columns " +
                                            std::to_string(found->second[0] + 1) + " and " +
                                            std::to_string(found->second[1] + 1) + " of " +
                                            ShownText(fileName_));
                } else {
                    bound.columns.push_back(found->second.front());
                }
            }
            if (!bound.columns.empty()) bound_.push_back(bound);
        }
        for (std::string_view required : {"price", "area"}) {
            if (errorCount_ == before &&
                std::none_of(bound_.begin(), bound_.end(),
                             [&](const Bound& b) { return b.line->field == required; })) {
                Error(header.line, 0,
                      "none of the headers " + ShownText(options_.map->fileName) + " gives for " +
                          std::string(required) + " is here; price and area are required");
            }
        }
        return errorCount_ == before;
    }

    std::string MissingHeader(const std::string& name) const {
        for (const Column& column : columns_) {
            if (SameIgnoringCase(column.name, name))
                return "no column " + QuotedText(name) + " in " + ShownText(fileName_) +
                       "; did you mean " + QuotedText(column.name) + "?";
        }
        return "no column " + QuotedText(name) + " in " + ShownText(fileName_);
    }

    // "$125,000", "125000.00", "2.5": a number as exports write them.
    static std::optional<double> ExportNumber(std::string_view text) {
        if (text.starts_with('$')) text.remove_prefix(1);
        std::string plain;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const bool between = i > 0 && i + 1 < text.size() &&
                                 std::isdigit(static_cast<unsigned char>(text[i - 1])) &&
                                 std::isdigit(static_cast<unsigned char>(text[i + 1]));
            if (text[i] == ',' && between) continue;
            plain += text[i];
        }
        return ParseDecimal(plain);
    }

    std::optional<long long> MappedWhole(std::string_view text, long long highest,
                                         Refusal& refusal) {
        const std::optional<double> value = ExportNumber(text);
        if (!value || *value != std::floor(*value)) {
            refusal = Quoted(text) + " is not a whole number";
            return std::nullopt;
        }
        if (*value > static_cast<double>(highest)) {
            refusal = Quoted(text) + " does not fit its field: at most " + std::to_string(highest);
            return std::nullopt;
        }
        return static_cast<long long>(*value);
    }

    // The text of a field made of several headers: their values joined by one blank.
    static std::string Joined(const SourceRow& row, const Bound& bound, std::string_view between) {
        std::string text;
        for (int column : bound.columns) {
            const std::string_view value = Trimmed(row.fields[column].text, SpacesAndTabs);
            if (value.empty()) continue;
            if (!text.empty()) text += between;
            text += value;
        }
        for (char& c : text) {
            if (c == '\n' || c == '\t') c = ' ';
        }
        return text;
    }

    // Stores a text cut to its field's width; whether it had to be cut.
    static bool StoreCut(HomeField field, std::string_view value, ListingHome& home) {
        std::string text = info::ToCodePage437(value);
        const std::size_t width = static_cast<std::size_t>(FieldWidth(field));
        const bool cut = text.size() > width;
        if (cut) text.resize(width);
        home[field] = TrimmedEnd(text, SpacesAndTabs);
        return cut;
    }

    // The four notes lines: the text wrapped at blanks; whether some of it was left out.
    static bool StoreNotes(std::string_view value, ListingHome& home) {
        const std::string text = info::ToCodePage437(value);
        constexpr HomeField Lines[] = {HomeField::notes1, HomeField::notes2, HomeField::notes3,
                                       HomeField::notes4};
        std::string_view rest = text;
        for (HomeField line : Lines) {
            while (rest.starts_with(' ')) rest.remove_prefix(1);
            const std::size_t width = static_cast<std::size_t>(FieldWidth(line));
            std::size_t take = std::min(rest.size(), width);
            if (take < rest.size() && rest[take] != ' ') {
                const std::size_t blank = rest.substr(0, take).rfind(' ');
                if (blank != std::string_view::npos && blank > 0) take = blank;
            }
            home[line] = TrimmedEnd(rest.substr(0, take), SpacesAndTabs);
            rest.remove_prefix(take);
        }
        while (rest.starts_with(' ')) rest.remove_prefix(1);
        return !rest.empty();
    }

    static std::string BathsText(double baths) {
        for (int decimals = 0; decimals <= 2; ++decimals) {
            char text[32];
            std::snprintf(text, sizeof text, "%.*f", decimals, baths);
            if (std::abs(std::atof(text) - baths) < 1e-9) return text;
        }
        char text[32];
        std::snprintf(text, sizeof text, "%.1f", baths);
        return text;
    }

    struct GroupEntry {
        std::string_view field;
        std::string text;
    };

    // Gives the fields of a group (lot descriptions A and B; financing 1 to 4) the labels found
    // in their texts, in turn.
    template <typename Labels>
    void FillGroup(const std::vector<GroupEntry>& entries, Labels labelsFor,
                   UnmatchedValues& unmatchedValues, ListingHome& home) {
        if (entries.empty()) return;
        std::vector<std::string_view> labels;
        std::vector<std::string> texts;
        std::vector<std::string> unmatched;
        for (const GroupEntry& entry : entries) {
            if (std::find(texts.begin(), texts.end(), entry.text) != texts.end()) continue;
            texts.push_back(entry.text);
            for (std::string_view label : labelsFor(entry.text, unmatched)) {
                if (std::find(labels.begin(), labels.end(), label) == labels.end())
                    labels.push_back(label);
            }
        }
        unmatchedValues.Add(unmatched);
        for (std::size_t k = 0; k < entries.size() && k < labels.size(); ++k) {
            const IndexColumn* column = FindIndexColumn(entries[k].field);
            StoreLabel(*column, labels[k], home.index);
            if (const auto field = FindHomeField(entries[k].field)) home[*field] = labels[k];
        }
    }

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

    void ReadMappedHome(const SourceRow& row) {
        if (row.fieldCount != columns_.size()) {
            ReadHome(row);  // reports the count of fields
            return;
        }
        const int before = errorCount_;
        MappedHome mapped;
        for (const Bound& bound : bound_) ReadMappedField(row, bound, mapped);
        StoreMappedBaths(mapped);
        StoreMappedLotSize(mapped);
        FillGroup(mapped.lots, LotDescriptionLabelsFor, lots_, mapped.home);
        FillGroup(mapped.terms, FinancingLabelsFor, terms_, mapped.home);
        cut_.Add(mapped.cut);
        ++report_.homes;
        if (mapped.unmatchedArea) ++areaFailures_;
        if (errorCount_ == before && errorCount_ == 0 && areaFailures_ == 0)
            sink_(std::move(mapped.home));
    }

    void ReadMappedField(const SourceRow& row, const Bound& bound, MappedHome& mapped) {
        const MappedValue value{row, bound, bound.line->field, bound.columns.front(),
                                Joined(row, bound, " ")};
        const SourceField& first = row.fields[value.column];
        if (!IsUtf8(value.text))
            return RefuseMapped(value, "not UTF-8 text; save the file as UTF-8");
        if (first.cut && !TakesSeveralHeaders(value.name))
            return RefuseMapped(value,
                                QuotedText(first.text, true) + " is far too long for its field");
        const MappedHandler read = MappedHandlers[static_cast<int>(MappedFieldOf(value.name))].read;
        (this->*read)(value, mapped);
    }

    void RefuseMapped(const MappedValue& value, const std::string& why) {
        Error(value.row.fields[value.column].line, value.column + 1, why);
    }

    // The value as a whole number of at most `highest`; none after a refusal.
    std::optional<long long> MappedWholeOf(const MappedValue& value, long long highest) {
        Refusal refusal;
        const std::optional<long long> number = MappedWhole(value.text, highest, refusal);
        if (!number) RefuseMapped(value, *refusal);
        return number;
    }

    void ReadMappedPrice(const MappedValue& value, MappedHome& mapped) {
        if (value.text.empty()) return RefuseMapped(value, "blank, but every home needs one");
        const std::optional<long long> price = MappedWholeOf(value, HighestPrice);
        if (!price) return;
        mapped.home.index.price = static_cast<std::int32_t>(*price);
        mapped.home[*FindHomeField(value.name)] = std::to_string(*price);
    }

    void ReadMappedCount(const MappedValue& value, MappedHome& mapped) {
        if (value.text.empty()) return;
        const HomeField field = *FindHomeField(value.name);
        const long long highest = std::min(HighestCount, Power10(FieldWidth(field)) - 1);
        const std::optional<long long> count = MappedWholeOf(value, highest);
        if (!count) return;
        database::Int16Field(mapped.home.index, FindIndexColumn(value.name)->field) =
            static_cast<std::int16_t>(*count);
        mapped.home[field] = std::to_string(*count);
    }

    // The value as a number of at most a billion; none when blank or after a refusal.
    std::optional<double> MappedMeasureOf(const MappedValue& value) {
        if (value.text.empty()) return std::nullopt;
        const std::optional<double> number = ExportNumber(value.text);
        if (!number || *number > 1e9) {
            RefuseMapped(value, Quoted(value.text) + " is not a number");
            return std::nullopt;
        }
        return number;
    }

    // A map gives baths whole or as full and half baths (never in acres).
    void ReadMappedBaths(const MappedValue& value, MappedHome& mapped) {
        const std::optional<double> baths = MappedMeasureOf(value);
        if (!baths) return;
        if (value.bound.line->part == FieldPart::Full) {
            mapped.bathsFull = *baths;
        } else if (value.bound.line->part == FieldPart::Half) {
            mapped.bathsHalf = *baths;
        } else {
            mapped.bathsTotal = *baths;
        }
    }

    // A map gives the lot's area in square feet or in acres.
    void ReadMappedLotArea(const MappedValue& value, MappedHome& mapped) {
        const std::optional<double> area = MappedMeasureOf(value);
        if (!area) return;
        if (value.bound.line->part == FieldPart::Acres) {
            mapped.lotAcres = *area;
        } else {
            mapped.lotSquareFeet = std::llround(*area);
        }
    }

    // The first header whose text is a line of the areas file or an area label gives the area.
    void ReadMappedArea(const MappedValue& value, MappedHome& mapped) {
        bool anyText = false;
        std::optional<std::string> label;
        for (int source : value.bound.columns) {
            const std::string text(Trimmed(value.row.fields[source].text, SpacesAndTabs));
            if (text.empty()) continue;
            anyText = true;
            if (!label && options_.areas) label = options_.areas->Find(text);
            if (!label && criteria::AreaChoices.FindEntry(text) >= 2) label = text;
        }
        if (label) {
            StoreLabel(*FindIndexColumn(value.name), *label, mapped.home.index);
        } else if (!anyText) {
            RefuseMapped(value, "blank, but every home needs one");
        } else {
            areas_.Add({Joined(value.row, value.bound, " / ")});
            mapped.unmatchedArea = true;
        }
    }

    void ReadMappedHeat(const MappedValue& value, MappedHome& mapped) {
        const std::string text = Joined(value.row, value.bound, ", ");
        if (text.empty()) return;
        const std::string_view label = HeatLabelFor(text);
        if (label.empty()) {
            heat_.Add({text});
        } else {
            StoreLabel(*FindIndexColumn(value.name), label, mapped.home.index);
        }
    }

    void ReadMappedLotFeature(const MappedValue& value, MappedHome& mapped) {
        if (!value.text.empty())
            mapped.lots.push_back({value.name, Joined(value.row, value.bound, ", ")});
    }

    void ReadMappedListingTerm(const MappedValue& value, MappedHome& mapped) {
        if (!value.text.empty())
            mapped.terms.push_back({value.name, Joined(value.row, value.bound, ", ")});
    }

    void ReadMappedNotes(const MappedValue& value, MappedHome& mapped) {
        if (StoreNotes(value.text, mapped.home)) mapped.cut.emplace_back("notes");
    }

    void ReadMappedText(const MappedValue& value, MappedHome& mapped) {
        if (StoreCut(*FindHomeField(value.name), value.text, mapped.home))
            mapped.cut.emplace_back(value.name);
    }

    // The total of baths, when given or made of full and half baths.
    static void StoreMappedBaths(MappedHome& mapped) {
        if (!mapped.bathsTotal && (mapped.bathsFull || mapped.bathsHalf))
            mapped.bathsTotal = mapped.bathsFull.value_or(0) + mapped.bathsHalf.value_or(0) / 2;
        if (!mapped.bathsTotal) return;
        ListingHome& home = mapped.home;
        home[HomeField::baths] = BathsText(*mapped.bathsTotal);
        if (!FitsField(HomeField::baths, home[HomeField::baths])) {
            home[HomeField::baths].resize(3);
            mapped.cut.emplace_back("baths");
        }
        home.index.baths = BathsIndexValue(*mapped.bathsTotal);
    }

    // The square feet when given, else the acres.
    static void StoreMappedLotSize(MappedHome& mapped) {
        if (!mapped.lotSquareFeet && mapped.lotAcres >= 0)
            mapped.lotSquareFeet = std::llround(mapped.lotAcres * SquareFeetPerAcre);
        if (mapped.lotSquareFeet) mapped.home.index.lotSize = LotSizeCode(*mapped.lotSquareFeet);
    }

    void Summarise() {
        if (!areas_.Empty()) {
            ++errorCount_;
            report_.errors.push_back(ShownText(fileName_) + ": " + areas_.Summary() +
                                     "; every home needs an area");
        }
        for (const UnmatchedValues* values : {&heat_, &lots_, &terms_, &cut_}) {
            if (!values->Empty()) report_.summary.push_back(values->Summary());
        }
    }

    UnmatchedValues heat_{"a heating text", "matched no heat label"};
    UnmatchedValues lots_{"a lot feature", "matched no lot-description label"};
    UnmatchedValues terms_{"a listing term", "matched no financing label"};
    UnmatchedValues areas_{"an area text", "matched no area label and no line of the areas file"};
    UnmatchedValues cut_{"a text longer than its field", "was cut to fit"};
    int areaFailures_ = 0;
    std::vector<Bound> bound_;

    static int QuestionMarks(std::string_view text) {
        return static_cast<int>(std::count(text.begin(), text.end(), '?'));
    }

    std::string_view fileName_;
    const HomeSink& sink_;
    const ReadOptions& options_;
    std::vector<Column> columns_;
    ListingReport report_;
    int errorCount_ = 0;
    bool stopped_ = false;                                // at the first row past the most homes
    std::vector<FieldProblem>* fieldProblems_ = nullptr;  // where ReadRow's errors go, in parts
};

// In the order of MappedField.
constexpr std::array<ListingRowRules::MappedFieldHandler, MappedFieldCount>
    ListingRowRules::MappedHandlers{{
        {MappedField::Price, &ListingRowRules::ReadMappedPrice},
        {MappedField::Count, &ListingRowRules::ReadMappedCount},
        {MappedField::Baths, &ListingRowRules::ReadMappedBaths},
        {MappedField::LotArea, &ListingRowRules::ReadMappedLotArea},
        {MappedField::Area, &ListingRowRules::ReadMappedArea},
        {MappedField::Heat, &ListingRowRules::ReadMappedHeat},
        {MappedField::LotFeature, &ListingRowRules::ReadMappedLotFeature},
        {MappedField::ListingTerm, &ListingRowRules::ReadMappedListingTerm},
        {MappedField::Notes, &ListingRowRules::ReadMappedNotes},
        {MappedField::Text, &ListingRowRules::ReadMappedText},
    }};

constexpr bool HandlersInFieldOrder() {
    for (int i = 0; i < MappedFieldCount; ++i) {
        if (ListingRowRules::MappedHandlers[i].field != static_cast<MappedField>(i)) return false;
    }
    return true;
}
static_assert(HandlersInFieldOrder(), "each MappedField indexes its own handler");

}  // namespace

std::vector<std::string_view> CsvColumnNames() {
    std::vector<std::string_view> names;
    for (const database::FieldLayout& layout : database::HomeFieldLayouts)
        names.push_back(layout.name);
    for (const IndexColumn& column : IndexColumns) {
        if (!FindHomeField(column.name)) names.push_back(column.name);
    }
    return names;
}

// The reader of ListingRowReader, with what it refers to.
struct ListingRowReader::Parts {
    ReadOptions options;
    std::optional<ListingHome> home;
    HomeSink sink{[this](ListingHome&& read) { home = std::move(read); }};
    ListingRowRules reader{"", sink, options};
};

ListingRowReader::ListingRowReader() : parts_(std::make_unique<Parts>()) {
    parts_->reader.BindOwnColumns();
}

ListingRowReader::~ListingRowReader() = default;

const ListingHome* ListingRowReader::Read(const SourceRow& row,
                                          std::vector<FieldProblem>& problems) {
    parts_->home.reset();
    parts_->reader.ReadRow(row, problems);
    return parts_->home ? &*parts_->home : nullptr;
}

ListingReport ReadCsvListings(const ListingSource& source, const HomeSink& sink,
                              const ReadOptions& options) {
    csv::Reader reader(source.bytes);
    return ListingRowRules(source.name, sink, options).Read(reader);
}

struct ListingRows::Reader : ListingRowRules {
    using ListingRowRules::ListingRowRules;
};

ListingRows::ListingRows(std::string_view fileName, const HomeSink& sink,
                         const ReadOptions& options, RowPlace place)
    : reader_(std::make_unique<Reader>(fileName, sink, options)) {
    reader_->place = std::move(place);
}

ListingRows::~ListingRows() = default;

bool ListingRows::Header(const SourceRow& row) { return reader_->Header(row); }

bool ListingRows::Row(const SourceRow& row) { return reader_->TakeRow(row); }

void ListingRows::SourceError(const std::string& message) { reader_->SourceError(message); }

ListingReport ListingRows::Finish() { return reader_->Finish(); }

CsvListings ReadCsvListings(std::string_view fileName, std::string_view text,
                            const ReadOptions& options) {
    CsvListings listings;
    ListingReport report = ReadCsvListings(
        {fileName, TextSource(text)},
        [&](ListingHome&& home) { listings.homes.push_back(std::move(home)); }, options);
    listings.errors = std::move(report.errors);
    listings.warnings = std::move(report.warnings);
    listings.summary = std::move(report.summary);
    return listings;
}

}  // namespace mkdb
