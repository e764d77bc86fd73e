// The rules of a spreadsheet read through a column map: its headers bound to the map's lines,
// each field's text read as exports write numbers, labels matched, notes wrapped.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "criteria/choice_tables.h"
#include "info/site_texts.h"
#include "mkdb/cell_texts.h"
#include "mkdb/listing_row_rules.h"
#include "mkdb/listing_writer.h"
#include "mkdb/plain_numbers.h"
#include "platform/system/ascii_text.h"

namespace mkdb::listing_rules {

using platform::ascii_text::SameIgnoringCase;
using platform::ascii_text::SpacesAndTabs;
using platform::ascii_text::Trimmed;
using platform::ascii_text::TrimmedEnd;

namespace {

// How a map's text is matched to the labels of a table.
struct MappedLabels {
    const criteria::ChoiceTable* table;
    MappedField field;
};

// A label table used by an index column needs a row here; the static_assert below stops the build
// if one is lacking.
constexpr std::array<MappedLabels, 4> MappedLabelFields{{
    {&criteria::AreaChoices, MappedField::Area},
    {&criteria::HeatChoices, MappedField::Heat},
    {&criteria::LotDescriptionChoices, MappedField::LotFeature},
    {&criteria::FinancingChoices, MappedField::ListingTerm},
}};

// Columns that hold numbers are told apart by their meaning alone. Label columns share one
// meaning, so they leave the switch and are told apart by the table their labels come from.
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
        // Tables are compared by name, so two tables of the same name would be taken for one.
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
    // Notes are tested first because they spread over four home fields and have a handler of their
    // own. Other names without an index column fall through to Text, which stores them as they
    // are.
    if (name == "notes") return MappedField::Notes;
    const IndexColumn* column = FindIndexColumn(name);
    return column ? MappedFieldOf(*column) : MappedField::Text;
}

}  // namespace

void ListingRowRules::MapError(int line, const std::string& message) {
    ++errorCount_;
    // The count goes on after the messages stop, because BindMapped and ReadMappedHome compare
    // errorCount_ with an earlier value to learn whether something failed.
    if (errorCount_ <= MostErrors)
        report_.errors.push_back(ShownText(options_.map->fileName) + " line " +
                                 std::to_string(line) + ": " + message);
}

// Fills columns_ with the file's headers, then bound_ with the map's lines whose headers were
// found, and returns whether that raised no error. It needs columns_ empty at the start, since
// positions in columns_ are used as positions in each row. The bound lines point into
// options_.map, so the map must stay unchanged while rows are read.
bool ListingRowRules::BindMapped(const SourceRow& header) {
    const int before = errorCount_;
    std::map<std::string, std::vector<int>> byName;
    for (const SourceField& field : header.fields) {
        columns_.push_back(
            Column{std::string(Trimmed(field.text, SpacesAndTabs)), std::nullopt, nullptr});
        // Positions are gathered per name, so a header that occurs twice can be told from one that
        // occurs once. A repeated header is an error only if the map names it.
        byName[columns_.back().name].push_back(static_cast<int>(columns_.size()) - 1);
    }
    for (const MapLine& line : options_.map->lines) {
        Bound bound{&line, {}};
        for (const std::string& name : line.headers) {
            const auto found = byName.find(name);
            if (found == byName.end()) {
                // With headersOptional a map may list more headers than a file has, and the absent
                // ones are passed over.
                if (!options_.map->headersOptional) MapError(line.line, MissingHeader(name));
            } else if (found->second.size() > 1) {
                MapError(line.line, QuotedText(name) + " names columns " +
                                        std::to_string(found->second[0] + 1) + " and " +
                                        std::to_string(found->second[1] + 1) + " of " +
                                        ShownText(fileName_));
            } else {
                // Columns are kept in the order of the map line, not of the file. Joined texts
                // follow that order, and ReadMappedArea tries the columns in it.
                bound.columns.push_back(found->second.front());
            }
        }
        // A line with none of its headers here is left out, so every Bound has at least one column
        // and ReadMappedField may take the front one.
        if (!bound.columns.empty()) bound_.push_back(bound);
    }
    for (std::string_view required : {"price", "area"}) {
        // Looked at only while nothing else has failed: a price header that was not found may
        // already have its own message from MissingHeader.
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

std::string ListingRowRules::MissingHeader(const std::string& name) const {
    for (const Column& column : columns_) {
        // Binding is exact about case, so a header that differs in case alone is not found but is
        // offered as a hint: a map's ListPrice against a file's LISTPRICE.
        if (SameIgnoringCase(column.name, name))
            return "no column " + QuotedText(name) + " in " + ShownText(fileName_) +
                   "; did you mean " + QuotedText(column.name) + "?";
    }
    return "no column " + QuotedText(name) + " in " + ShownText(fileName_);
}

// Reads a number with a leading dollar sign and thousands commas: "$1,250,000" becomes "1250000"
// before ParseDecimal sees it.
std::optional<double> ListingRowRules::ExportNumber(std::string_view text) {
    if (text.starts_with('$')) text.remove_prefix(1);
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both neighbours are looked up in the original text, so a comma at either end or next to
        // another comma stays and is left for ParseDecimal to judge. The casts are needed because
        // isdigit is undefined for negative char values.
        const bool between = i > 0 && i + 1 < text.size() &&
                             std::isdigit(static_cast<unsigned char>(text[i - 1])) &&
                             std::isdigit(static_cast<unsigned char>(text[i + 1]));
        if (text[i] == ',' && between) continue;
        plain += text[i];
    }
    return ParseDecimal(plain);
}

std::optional<long long> ListingRowRules::MappedWhole(std::string_view text, long long highest,
                                                      Refusal& refusal) {
    const std::optional<double> value = ExportNumber(text);
    // A fraction of zero passes: "350000.00" is whole, "3.5" is not.
    if (!value || *value != std::floor(*value)) {
        refusal = Quoted(text) + " is not a whole number";
        return std::nullopt;
    }
    // Compared before the cast, because converting a double too large for long long is undefined.
    if (*value > static_cast<double>(highest)) {
        refusal = Quoted(text) + " does not fit its field: at most " + std::to_string(highest);
        return std::nullopt;
    }
    return static_cast<long long>(*value);
}

// Joins the trimmed texts of a line's columns and skips blank ones, so no separator is left over:
// "12", "" and "Oak St" with a blank between give "12 Oak St". The row must have as many fields as
// the header, which ReadMappedHome checks first.
std::string ListingRowRules::Joined(const SourceRow& row, const Bound& bound,
                                    std::string_view between) {
    std::string text;
    for (int column : bound.columns) {
        const std::string_view value = Trimmed(row.fields[column].text, SpacesAndTabs);
        if (value.empty()) continue;
        if (!text.empty()) text += between;
        text += value;
    }
    // A quoted cell may hold line breaks, but a record field is a single line.
    for (char& c : text) {
        if (c == '\n' || c == '\t') c = ' ';
    }
    return text;
}

bool ListingRowRules::StoreCut(HomeField field, std::string_view value, ListingHome& home) {
    // Converted before it is measured, because the field's width counts bytes of the stored text;
    // cutting the UTF-8 text could also split a character.
    std::string text = info::ToCodePage437(value);
    const std::size_t width = static_cast<std::size_t>(FieldWidth(field));
    const bool cut = text.size() > width;
    if (cut) text.resize(width);
    // A cut may fall just after a blank, so the end is trimmed once more.
    home[field] = TrimmedEnd(text, SpacesAndTabs);
    return cut;
}

// Wraps the text over the four note lines at blanks and returns whether some of it was left over.
// With a width of 10, "Large sunny garden" gives "Large", "sunny" and "garden", because "Large
// sunny" is 11 long. Lines that are not needed become empty.
bool ListingRowRules::StoreNotes(std::string_view value, ListingHome& home) {
    const std::string text = info::ToCodePage437(value);
    constexpr HomeField Lines[] = {HomeField::notes1, HomeField::notes2, HomeField::notes3,
                                   HomeField::notes4};
    std::string_view rest = text;
    for (HomeField line : Lines) {
        while (rest.starts_with(' ')) rest.remove_prefix(1);
        const std::size_t width = static_cast<std::size_t>(FieldWidth(line));
        std::size_t take = std::min(rest.size(), width);
        // If a blank follows the last column, the word ends exactly at the width and the full
        // width is taken. Otherwise the line goes back to its last blank, and a single word wider
        // than the line is split at the width.
        if (take < rest.size() && rest[take] != ' ') {
            const std::size_t blank = rest.substr(0, take).rfind(' ');
            if (blank != std::string_view::npos && blank > 0) take = blank;
        }
        home[line] = TrimmedEnd(rest.substr(0, take), SpacesAndTabs);
        rest.remove_prefix(take);
    }
    while (rest.starts_with(' ')) rest.remove_prefix(1);
    // Blanks were dropped just before, so trailing blanks alone do not count as lost text.
    return !rest.empty();
}

// Takes the fewest decimals, up to two, that give the number back: 2 is "2", 2.5 is "2.5", 2.25 is
// "2.25". A number that needs more is rounded to one decimal, so 2.333 becomes "2.3".
std::string ListingRowRules::BathsText(double baths) {
    for (int decimals = 0; decimals <= 2; ++decimals) {
        char text[32];
        std::snprintf(text, sizeof text, "%.*f", decimals, baths);
        if (std::abs(std::atof(text) - baths) < 1e-9) return text;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", baths);
    return text;
}

// Pools the labels found in all entries of a group, then deals them out to the entries' fields in
// order, so label k goes to field k whichever text it came from. If two fields are both mapped to
// a column with two features, the first field gets one feature and the second the other. Labels
// beyond the number of fields are dropped.
template <typename Labels>
void ListingRowRules::FillGroup(const std::vector<GroupEntry>& entries, Labels labelsFor,
                                UnmatchedValues& unmatchedValues, ListingHome& home) {
    if (entries.empty()) return;
    // These views are used after the loop, so labelsFor must return views of text that outlasts
    // its result, such as the entries of a label table.
    std::vector<std::string_view> labels;
    std::vector<std::string> texts;
    std::vector<std::string> unmatched;
    for (const GroupEntry& entry : entries) {
        // The same text from several fields is matched once, which also keeps its unmatched parts
        // from being gathered twice.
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
        // The index record always takes the label; the home record does so only if it has a field
        // of that name.
        if (const auto field = FindHomeField(entries[k].field)) home[*field] = labels[k];
    }
}

// Reads one row in two stages: each bound line stores or collects its value in `mapped`, then the
// values that draw on several lines are settled. Baths, lot size, lot features and financing terms
// must wait for the second stage, since the map may give their parts in any order.
void ListingRowRules::ReadMappedHome(const SourceRow& row) {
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
    // One error anywhere stops homes from reaching the sink, yet later rows are still read so that
    // their errors are reported too. Unmatched areas have a count of their own because they enter
    // errorCount_ only in Summarise.
    if (errorCount_ == before && errorCount_ == 0 && areaFailures_ == 0)
        sink_(std::move(mapped.home));
}

void ListingRowRules::ReadMappedField(const SourceRow& row, const Bound& bound,
                                      MappedHome& mapped) {
    // Messages point to the line's first column, while the text is that of all its columns joined
    // with blanks.
    const MappedValue value{row, bound, bound.line->field, bound.columns.front(),
                            Joined(row, bound, " ")};
    const SourceField& first = row.fields[value.column];
    // Tested before a handler runs, because the handlers convert and match the text as UTF-8.
    if (!IsUtf8(value.text)) return RefuseMapped(value, "not UTF-8 text; save the file as UTF-8");
    if (first.cut && !TakesSeveralHeaders(value.name))
        return RefuseMapped(value, QuotedText(first.text, true) + " is far too long for its field");
    // The enum value is the position in MappedHandlers, which HandlersInFieldOrder proves at build
    // time.
    const MappedHandler read = MappedHandlers[static_cast<int>(MappedFieldOf(value.name))].read;
    (this->*read)(value, mapped);
}

void ListingRowRules::RefuseMapped(const MappedValue& value, const std::string& why) {
    Error(value.row.fields[value.column].line, value.column + 1, why);
}

std::optional<long long> ListingRowRules::MappedWholeOf(const MappedValue& value,
                                                        long long highest) {
    Refusal refusal;
    const std::optional<long long> number = MappedWhole(value.text, highest, refusal);
    // MappedWhole sets the refusal on each path that returns no number, so it may be dereferenced
    // here.
    if (!number) RefuseMapped(value, *refusal);
    return number;
}

void ListingRowRules::ReadMappedPrice(const MappedValue& value, MappedHome& mapped) {
    if (value.text.empty()) return RefuseMapped(value, "blank, but every home needs one");
    const std::optional<long long> price = MappedWholeOf(value, HighestPrice);
    if (!price) return;
    // HighestPrice must stay within 32 bits for this cast. The text is written anew from the
    // number, so "$350,000" is stored as "350000".
    mapped.home.index.price = static_cast<std::int32_t>(*price);
    mapped.home[*FindHomeField(value.name)] = std::to_string(*price);
}

void ListingRowRules::ReadMappedCount(const MappedValue& value, MappedHome& mapped) {
    if (value.text.empty()) return;
    const HomeField field = *FindHomeField(value.name);
    // The limit is the lower of what the index record may hold and what the shown field has room
    // for: a width of 2 allows 10^2 - 1 = 99.
    const long long highest = std::min(HighestCount, Power10(FieldWidth(field)) - 1);
    const std::optional<long long> count = MappedWholeOf(value, highest);
    if (!count) return;
    database::Int16Field(mapped.home.index, FindIndexColumn(value.name)->field) =
        static_cast<std::int16_t>(*count);
    mapped.home[field] = std::to_string(*count);
}

// Returns nothing both for a blank, which is no error, and for a text it has refused; either way
// the caller leaves the value unset.
std::optional<double> ListingRowRules::MappedMeasureOf(const MappedValue& value) {
    if (value.text.empty()) return std::nullopt;
    const std::optional<double> number = ExportNumber(value.text);
    // The upper limit keeps later rounding in range: even 1e9 acres in square feet is about
    // 4.4e13, which fits long long.
    if (!number || *number > 1e9) {
        RefuseMapped(value, Quoted(value.text) + " is not a number");
        return std::nullopt;
    }
    return number;
}

void ListingRowRules::ReadMappedBaths(const MappedValue& value, MappedHome& mapped) {
    const std::optional<double> baths = MappedMeasureOf(value);
    if (!baths) return;
    // Full, half and total are kept apart until StoreMappedBaths, as each comes from a map line of
    // its own.
    if (value.bound.line->part == FieldPart::Full) {
        mapped.bathsFull = *baths;
    } else if (value.bound.line->part == FieldPart::Half) {
        mapped.bathsHalf = *baths;
    } else {
        mapped.bathsTotal = *baths;
    }
}

void ListingRowRules::ReadMappedLotArea(const MappedValue& value, MappedHome& mapped) {
    const std::optional<double> area = MappedMeasureOf(value);
    if (!area) return;
    if (value.bound.line->part == FieldPart::Acres) {
        mapped.lotAcres = *area;
    } else {
        mapped.lotSquareFeet = std::llround(*area);
    }
}

void ListingRowRules::ReadMappedArea(const MappedValue& value, MappedHome& mapped) {
    bool anyText = false;
    std::optional<std::string> label;
    for (int source : value.bound.columns) {
        const std::string text(Trimmed(value.row.fields[source].text, SpacesAndTabs));
        if (text.empty()) continue;
        anyText = true;
        // The first column that yields a label wins. For each text the areas file is asked before
        // the area table, where entry 1 does not count as an area.
        if (!label && options_.areas) label = options_.areas->Find(text);
        if (!label && criteria::AreaChoices.FindEntry(text) >= 2) label = text;
    }
    if (label) {
        StoreLabel(*FindIndexColumn(value.name), *label, mapped.home.index);
    } else if (!anyText) {
        RefuseMapped(value, "blank, but every home needs one");
    } else {
        // Not an error with a place of its own: the text is gathered for one message in Summarise,
        // and the flag keeps the homes from being handed on.
        areas_.Add({Joined(value.row, value.bound, " / ")});
        mapped.unmatchedArea = true;
    }
}

void ListingRowRules::ReadMappedHeat(const MappedValue& value, MappedHome& mapped) {
    // Joined anew with commas, so that values from different columns stay apart for the matching;
    // value.text has only blanks between them.
    const std::string text = Joined(value.row, value.bound, ", ");
    if (text.empty()) return;
    const std::string_view label = HeatLabelFor(text);
    if (label.empty()) {
        // An unmatched heating text is only noted for the summary; the home is kept.
        heat_.Add({text});
    } else {
        StoreLabel(*FindIndexColumn(value.name), label, mapped.home.index);
    }
}

void ListingRowRules::ReadMappedLotFeature(const MappedValue& value, MappedHome& mapped) {
    // Only collected here, since FillGroup can share out the labels once every line of the row is
    // read.
    if (!value.text.empty())
        mapped.lots.push_back({value.name, Joined(value.row, value.bound, ", ")});
}

void ListingRowRules::ReadMappedListingTerm(const MappedValue& value, MappedHome& mapped) {
    if (!value.text.empty())
        mapped.terms.push_back({value.name, Joined(value.row, value.bound, ", ")});
}

void ListingRowRules::ReadMappedNotes(const MappedValue& value, MappedHome& mapped) {
    if (StoreNotes(value.text, mapped.home)) mapped.cut.emplace_back("notes");
}

void ListingRowRules::ReadMappedText(const MappedValue& value, MappedHome& mapped) {
    // Text is the fallback for names without an index column, so such a name in a map must be that
    // of a home field.
    if (StoreCut(*FindHomeField(value.name), value.text, mapped.home))
        mapped.cut.emplace_back(value.name);
}

void ListingRowRules::StoreMappedBaths(MappedHome& mapped) {
    // A total given by the file wins. Otherwise a half bath counts as 0.5, so 2 full and 1 half
    // make 2.5, and a missing part counts as 0.
    if (!mapped.bathsTotal && (mapped.bathsFull || mapped.bathsHalf))
        mapped.bathsTotal = mapped.bathsFull.value_or(0) + mapped.bathsHalf.value_or(0) / 2;
    if (!mapped.bathsTotal) return;
    ListingHome& home = mapped.home;
    home[HomeField::baths] = BathsText(*mapped.bathsTotal);
    if (!FitsField(HomeField::baths, home[HomeField::baths])) {
        home[HomeField::baths].resize(3);
        mapped.cut.emplace_back("baths");
    }
    // Taken from the number, not from the text, so a cut text does not change the bath class.
    home.index.baths = BathsIndexValue(*mapped.bathsTotal);
}

void ListingRowRules::StoreMappedLotSize(MappedHome& mapped) {
    // Square feet win over acres, and acres below zero count as not given. 0.25 acres become 10890
    // square feet, which is lot-size code 3.
    if (!mapped.lotSquareFeet && mapped.lotAcres >= 0)
        mapped.lotSquareFeet = std::llround(mapped.lotAcres * SquareFeetPerAcre);
    if (mapped.lotSquareFeet) mapped.home.index.lotSize = LotSizeCode(*mapped.lotSquareFeet);
}

// Belongs after the last row, when the gathered values are complete.
void ListingRowRules::Summarise() {
    if (!areas_.Empty()) {
        // All unmatched areas together make one error, added even if MostErrors messages are
        // already there.
        ++errorCount_;
        report_.errors.push_back(ShownText(fileName_) + ": " + areas_.Summary() +
                                 "; every home needs an area");
    }
    // These are remarks, not errors: errorCount_ stays as it is, so they do not make the reading
    // fail.
    for (const UnmatchedValues* values : {&heat_, &lots_, &terms_, &cut_}) {
        if (!values->Empty()) report_.summary.push_back(values->Summary());
    }
}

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

// Compares each row's field with its position, so a row out of place stops the build instead of
// sending a field to the wrong handler.
constexpr bool HandlersInFieldOrder() {
    for (int i = 0; i < MappedFieldCount; ++i) {
        if (ListingRowRules::MappedHandlers[i].field != static_cast<MappedField>(i)) return false;
    }
    return true;
}
static_assert(HandlersInFieldOrder(), "each MappedField indexes its own handler");

}  // namespace mkdb::listing_rules
