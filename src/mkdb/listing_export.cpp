// Export: record images turned back into CSV fields, and each row read back through the
// builder's own reader to find what would not come back.
#include "mkdb/listing_export.h"

#include <algorithm>

#include "criteria/choice_tables.h"
#include "mkdb/csv_listings.h"
#include "mkdb/shown_text.h"
#include "platform/cp437.h"

namespace tools {

using database::HomeField;

namespace {

std::string TrimmedEnd(std::string_view text) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return std::string(text);
}

std::string Trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    return TrimmedEnd(text);
}

// One CSV field, quoted when it holds a comma, a quote or a line break.
std::string CsvField(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string quoted = "\"";
    for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

std::string Label(const criteria::ChoiceTable& table, int code) {
    if (code <= 0 || !table.IsStoredCode(code)) return code == 0 ? "" : std::to_string(code);
    return std::string(table.Label(code + 1));
}

// The value of an index-only column (and of the shown columns the index also holds, when the
// home record leaves them blank).
std::string IndexValue(std::string_view column, const database::IndexRecord& index) {
    if (column == "area") return Label(criteria::AreaChoices, index.area);
    if (column == "lotArea") {
        const std::optional<long long> area = LotAreaForCode(index.lotSize);
        return area ? std::to_string(*area) : "";
    }
    if (column == "heatType") return Label(criteria::HeatChoices, index.heatType);
    const std::int16_t* financing[] = {&index.financing1, &index.financing2, &index.financing3,
                                       &index.financing4};
    for (int i = 0; i < 4; ++i) {
        if (column == "financing" + std::to_string(i + 1))
            return Label(criteria::FinancingChoices, *financing[i]);
    }
    if (column == "price") return index.price != 0 ? std::to_string(index.price) : "";
    if (column == "bedrooms") return index.bedrooms != 0 ? std::to_string(index.bedrooms) : "";
    if (column == "squareFeet")
        return index.squareFeet != 0 ? std::to_string(index.squareFeet) : "";
    if (column == "garageSize")
        return index.garageSize != 0 ? std::to_string(index.garageSize) : "";
    if (column == "lotDescriptionA")
        return Label(criteria::LotDescriptionChoices, index.lotDescriptionA);
    if (column == "lotDescriptionB")
        return Label(criteria::LotDescriptionChoices, index.lotDescriptionB);
    return {};
}

// A number as a spreadsheet reads one: a sign, digits, and a decimal point with more digits.
// Whatever field holds it, a number is never guarded; anything else a field holds is a text
// (a damaged or hostile database may hold a formula in any field).
bool IsPlainNumber(std::string_view text) {
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    const auto digits = [](std::string_view part) {
        return std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    return !whole.empty() && digits(whole) && digits(fraction) &&
           (point == std::string_view::npos || !fraction.empty());
}

std::string ColumnValue(std::string_view column, const database::HomeRecord& home,
                        const database::IndexRecord& index) {
    const std::optional<HomeField> field = FindHomeField(column);
    if (!field) return IndexValue(column, index);
    const std::string_view stored = home.Field(*field);
    const std::string text =
        FromCodePage437(IsRightAligned(*field) ? Trimmed(stored) : TrimmedEnd(stored));
    return text.empty() ? IndexValue(column, index) : text;
}

struct IndexNumber {
    std::string_view name;
    double (*value)(const database::IndexRecord&);
};

constexpr IndexNumber IndexNumbers[] = {
    {"price", [](const database::IndexRecord& r) { return double(r.price); }},
    {"area", [](const database::IndexRecord& r) { return double(r.area); }},
    {"bedrooms", [](const database::IndexRecord& r) { return double(r.bedrooms); }},
    {"baths", [](const database::IndexRecord& r) { return double(r.baths); }},
    {"squareFeet", [](const database::IndexRecord& r) { return double(r.squareFeet); }},
    {"garageSize", [](const database::IndexRecord& r) { return double(r.garageSize); }},
    {"lot size", [](const database::IndexRecord& r) { return double(r.lotSize); }},
    {"lotDescriptionA", [](const database::IndexRecord& r) { return double(r.lotDescriptionA); }},
    {"lotDescriptionB", [](const database::IndexRecord& r) { return double(r.lotDescriptionB); }},
    {"heatType", [](const database::IndexRecord& r) { return double(r.heatType); }},
    {"financing1", [](const database::IndexRecord& r) { return double(r.financing1); }},
    {"financing2", [](const database::IndexRecord& r) { return double(r.financing2); }},
    {"financing3", [](const database::IndexRecord& r) { return double(r.financing3); }},
    {"financing4", [](const database::IndexRecord& r) { return double(r.financing4); }},
};

std::string Number(double value) {
    std::string text = std::to_string(value);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    return text;
}

}  // namespace

std::string FromCodePage437(std::string_view text) {
    std::string utf8;
    for (char c : text) {
        utf8 += platform::cp437::EncodeUtf8Bytes(
                    platform::cp437::CodePoint(static_cast<std::uint8_t>(c)))
                    .View();
    }
    return utf8;
}

std::string ExportHeaderRow() {
    std::string row;
    for (std::string_view name : CsvColumnNames())
        row += (row.empty() ? "" : ",") + std::string(name);
    return row + "\r\n";
}

std::string ExportRow(const database::HomeRecord& home, const database::IndexRecord& index,
                      FormulaGuard guard) {
    std::string row;
    bool first = true;
    for (std::string_view column : CsvColumnNames()) {
        if (!first) row += ',';
        first = false;
        const std::string value = ColumnValue(column, home, index);
        row += CsvField(guard == FormulaGuard::On && !IsPlainNumber(value) ? FormulaGuarded(value)
                                                                           : value);
    }
    return row + "\r\n";
}

std::vector<std::string> ExportDifferences(const std::string& row, const database::HomeRecord& home,
                                           const database::IndexRecord& index) {
    const CsvListings back = ReadCsvListings("", ExportHeaderRow() + row);
    std::vector<std::string> differences;
    for (const std::string& error : back.errors) {
        const std::size_t colon = error.find("): ");
        const std::size_t open = error.find(" (");
        differences.push_back(open != std::string::npos && colon != std::string::npos
                                  ? error.substr(open + 2, colon - open - 2) + ": " +
                                        error.substr(colon + 3)
                                  : error);
    }
    if (!differences.empty() || back.homes.empty()) return differences;
    const ListingHome& built = back.homes.front();
    const std::string packed = PackHome(built);
    for (const database::FieldLayout& layout : database::HomeFieldLayouts) {
        const std::string_view was = home.Field(*FindHomeField(layout.name));
        const std::string_view now = std::string_view(packed).substr(
            static_cast<std::size_t>(layout.offset), static_cast<std::size_t>(layout.width));
        if (was != now) {
            differences.push_back(std::string(layout.name) + " shown as " + QuotedText(was) +
                                  " would come back as " + QuotedText(now));
        }
    }
    for (const IndexNumber& number : IndexNumbers) {
        const double was = number.value(index);
        const double now = number.value(built.index);
        if (was != now) {
            differences.push_back(std::string(number.name) + " searched as " + Number(was) +
                                  " would come back as " + Number(now));
        }
    }
    return differences;
}

ExportedHeader ExportHeader(const database::HomeRecord& header) {
    const database::HeaderRecord texts = database::UnpackHeaderRecord(header.bytes.data(), true);
    return {FromCodePage437(TrimmedEnd(texts.databaseDescription)),
            FromCodePage437(TrimmedEnd(texts.requesterName))};
}

}  // namespace tools
