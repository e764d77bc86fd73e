// Reading column maps and areas files: one `name = value` line each, `#` lines for comments,
// every problem named with its line.
#include "mkdb/column_map.h"

#include <algorithm>
#include <array>

#include "criteria/choice_tables.h"
#include "mkdb/csv_listings.h"
#include "mkdb/index_columns.h"
#include "mkdb/shown_text.h"
#include "platform/system/ascii_text.h"

namespace mkdb {

using platform::ascii_text::LowerAscii;
using platform::ascii_text::SpacesAndTabs;
using platform::ascii_text::TrimmedEnd;
using platform::ascii_text::TrimmedStart;

namespace {

// The parts of a field that a map line names in parentheses, as in `baths (full)`. ParseColumnMap
// reads the table both ways: from field and name to the part, and from the part alone back to its
// name for a message. That second lookup works only while each FieldPart stands in one row.
struct PartName {
    std::string_view field;
    std::string_view name;
    FieldPart part;
};

constexpr std::array<PartName, 3> PartNames{{
    {"baths", "full", FieldPart::Full},
    {"baths", "half", FieldPart::Half},
    {"lotArea", "acres", FieldPart::Acres},
}};

// ResoColumnMap parses this text like any map file, so each line has to keep the rules of
// ParseColumnMap. One header may feed several fields, as LotFeatures does; only a field with the
// same part may not come twice.
constexpr std::string_view ResoMap =
    "# The listing-exchange standard's (RESO Data Dictionary) names, bound to Kestrova's fields.\n"
    "price = ListPrice\n"
    "area = MLSAreaMajor + PostalCode + City\n"
    "streetNumber = StreetNumber\n"
    "streetPrefix = StreetDirPrefix\n"
    "streetName = StreetName + StreetSuffix + StreetDirSuffix\n"
    "city = City\n"
    "bedrooms = BedroomsTotal\n"
    "baths = BathroomsTotalDecimal\n"
    "baths (full) = BathroomsFull\n"
    "baths (half) = BathroomsHalf\n"
    "squareFeet = LivingArea\n"
    "garageSize = GarageSpaces\n"
    "lotArea = LotSizeSquareFeet\n"
    "lotArea (acres) = LotSizeAcres\n"
    "numberOfAcres = LotSizeAcres\n"
    "lotSize = LotSizeDimensions\n"
    "lotDescriptionA = LotFeatures\n"
    "lotDescriptionB = LotFeatures\n"
    "heatType = Heating\n"
    "financing1 = ListingTerms\n"
    "financing2 = ListingTerms\n"
    "financing3 = ListingTerms\n"
    "financing4 = ListingTerms\n"
    "yearBuilt = YearBuilt\n"
    "styleOfHome = ArchitecturalStyle\n"
    "roofDescription = Roof\n"
    "gradeSchool = ElementarySchool\n"
    "juniorHigh = MiddleOrJuniorSchool\n"
    "highSchool = HighSchool\n"
    "propertyTaxes = TaxAnnualAmount\n"
    "propertyZoning = Zoning\n"
    "notes = PublicRemarks\n";

// A map line's blanks: spaces and tabs, and at its end also the carriage return of a file
// written with CR LF line ends.
std::string_view Trim(std::string_view text) {
    return TrimmedEnd(TrimmedStart(text, SpacesAndTabs), " \t\r");
}

// The lines of `text` that are neither blank nor comments, with their numbers.
template <typename Take>
void ForEachLine(std::string_view text, Take take) {
    // A UTF-8 byte-order mark, as some editors save one, is not part of the first line.
    constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
    if (text.starts_with(ByteOrderMark)) text.remove_prefix(ByteOrderMark.size());
    int number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        // Without a further line feed `end` is npos, and substr then takes the whole rest as the
        // last line.
        const std::string_view line = Trim(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Blank and comment lines are counted too, so the number matches what an editor shows.
        ++number;
        if (!line.empty() && line.front() != '#') take(number, line);
    }
}

// Splits "A + B" at " + " outside double quotes; quotes around a header are taken off.
std::vector<std::string> Headers(std::string_view text) {
    // The text `StreetName + "Lot + Block"` gives two headers, `StreetName` and `Lot + Block`. A
    // plus without a blank on both sides does not split, so `A+B` stays one header. An empty text
    // gives one empty header, which ParseColumnMap refuses.
    std::vector<std::string> headers;
    std::string header;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"') {
            quoted = !quoted;
        } else if (!quoted && text.substr(i, 3) == " + ") {
            headers.emplace_back(Trim(header));
            header.clear();
            // With the loop's own step this passes the three characters of " + ".
            i += 2;
        } else {
            header += text[i];
        }
    }
    // The last header has no separator after it, so it is added here.
    headers.emplace_back(Trim(header));
    return headers;
}

}  // namespace

bool IsMappableField(std::string_view field, FieldPart part) {
    // A part counts only with its own field: `lotArea (acres)` is found in the table, `baths
    // (acres)` is not.
    if (part != FieldPart::Whole) {
        return std::any_of(PartNames.begin(), PartNames.end(), [&](const PartName& name) {
            return name.field == field && name.part == part;
        });
    }
    // "notes" stands for all four notes lines together, so it is accepted before the column names
    // are searched.
    if (field == "notes") return true;
    const std::vector<std::string_view> names = CsvColumnNames();
    return std::find(names.begin(), names.end(), field) != names.end();
}

// Only the numbers of the index record, each of which a home has once, are fed by one header.
bool TakesSeveralHeaders(std::string_view field) {
    // A field that is no column of the index record gives a null pointer here and may take several
    // headers, as a label of the index record may.
    const IndexColumn* column = FindIndexColumn(field);
    return column == nullptr || column->meaning == Meaning::Label;
}

// Each line is checked on its own: the first problem in it is added to `errors`, the line is left
// out, and reading goes on with the next, so one run tells of every bad line. The map returned
// holds the accepted lines even when there are errors, so the caller has to look at `errors`
// before using it.
ColumnMap ParseColumnMap(std::string_view fileName, std::string_view text,
                         std::vector<std::string>& errors) {
    ColumnMap map;
    map.fileName = fileName;
    const auto error = [&](int line, const std::string& message) {
        errors.push_back(ShownText(fileName) + " line " + std::to_string(line) + ": " + message);
    };
    ForEachLine(text, [&](int number, std::string_view line) {
        // The first "=" divides the line, so a header may itself contain one.
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            error(number, "no \"=\": each line is \"field = header\"");
            return;
        }
        std::string_view left = Trim(line.substr(0, equals));
        MapLine entry{{}, FieldPart::Whole, Headers(Trim(line.substr(equals + 1))), number};
        const std::size_t open = left.find('(');
        // Finding "(" proves that `left` is not empty, so back() is valid, and with ")" at the end
        // the length below cannot go under zero. For `baths (half)`, 12 characters with "(" at 6,
        // it takes 12 - 6 - 2 = 4 characters from 7: `half`.
        if (open != std::string_view::npos && left.back() == ')') {
            const std::string_view part = Trim(left.substr(open + 1, left.size() - open - 2));
            left = Trim(left.substr(0, open));
            const auto found =
                std::find_if(PartNames.begin(), PartNames.end(),
                             [&](const PartName& p) { return p.field == left && p.name == part; });
            if (found == PartNames.end()) {
                error(number, "\"" + ShownText(std::string(left)) + " (" + ShownText(part) +
                                  ")\" is not a part of a field (baths takes (full) and (half), "
                                  "lotArea (acres))");
                return;
            }
            entry.part = found->part;
        }
        entry.field = left;
        // A part found in the table passes this check, so what is refused here is an unknown whole
        // field.
        if (!IsMappableField(entry.field, entry.part)) {
            error(number, QuotedText(entry.field) + " is not a field (the manual lists them)");
            return;
        }
        // Two separators in a row, as in `A +  + B`, leave an empty header between them, and so
        // does nothing at all after "=".
        if (std::any_of(entry.headers.begin(), entry.headers.end(),
                        [](const std::string& header) { return header.empty(); })) {
            error(number, "a header is missing after \"=\" or \"+\"");
            return;
        }
        if (entry.headers.size() > 1 && !TakesSeveralHeaders(entry.field)) {
            error(number, entry.field + " takes one header only");
            return;
        }
        // Field and part are compared together, so `baths`, `baths (full)` and `baths (half)` can
        // stand in one map. Only accepted lines are searched; a refused line does not make a later
        // one a duplicate.
        for (const MapLine& earlier : map.lines) {
            if (earlier.field == entry.field && earlier.part == entry.part) {
                const auto part =
                    std::find_if(PartNames.begin(), PartNames.end(),
                                 [&](const PartName& p) { return p.part == entry.part; });
                // For a whole field the search above ends at PartNames.end(), so `part` may be
                // read only in the branch for a named part.
                const std::string named =
                    entry.field + (entry.part == FieldPart::Whole
                                       ? std::string()
                                       : " (" + std::string(part->name) + ")");
                error(number,
                      named + " is mapped twice (also line " + std::to_string(earlier.line) + ")");
                return;
            }
        }
        map.lines.push_back(std::move(entry));
    });
    // A refused line may have been the one for price or area, so their absence is told only when
    // `errors` is empty. This is settled before the loop; otherwise the message for a missing
    // price would hold back the one for area.
    const bool linesRead = errors.empty();
    for (std::string_view required : {"price", "area"}) {
        if (linesRead &&
            std::none_of(map.lines.begin(), map.lines.end(),
                         [&](const MapLine& entry) { return entry.field == required; })) {
            errors.push_back(ShownText(fileName) + ": " + std::string(required) +
                             " is not mapped; price and area are required");
        }
    }
    return map;
}

std::string_view ResoMapText() { return ResoMap; }

std::vector<std::string> ColumnMapHeaders(const ColumnMap& map) {
    std::vector<std::string> names;
    for (const MapLine& line : map.lines) {
        for (const std::string& header : line.headers) {
            // The first place of a header counts: ListingTerms feeds four financing fields in the
            // built-in map but is listed once. Headers are compared exactly, letter case included.
            if (std::find(names.begin(), names.end(), header) == names.end())
                names.push_back(header);
        }
    }
    return names;
}

ColumnMap ResoColumnMap() {
    std::vector<std::string> errors;
    // The problems found stay in this local list and reach no caller, so a change to the built-in
    // text has to be checked against the map rules separately.
    ColumnMap map = ParseColumnMap("the built-in map", ResoMap, errors);
    map.headersOptional = true;
    return map;
}

std::optional<std::string> AreaTable::Find(std::string_view key) const {
    // The key is trimmed and lowered just as ParseAreaTable does before storing it; if the two
    // differed, entries would not be found.
    const auto found = labels.find(LowerAscii(Trim(key)));
    if (found == labels.end()) return std::nullopt;
    return found->second;
}

AreaTable ParseAreaTable(std::string_view fileName, std::string_view text,
                         std::vector<std::string>& errors) {
    AreaTable table;
    table.fileName = fileName;
    // The line on which each accepted key stands, for the message about a second one.
    std::map<std::string, int> lineOf;
    const auto error = [&](int line, const std::string& message) {
        errors.push_back(ShownText(fileName) + " line " + std::to_string(line) + ": " + message);
    };
    ForEachLine(text, [&](int number, std::string_view line) {
        // The last "=" divides the line here, so a key may contain one, while a label may not.
        const std::size_t equals = line.rfind('=');
        if (equals == std::string_view::npos) {
            error(number, "no \"=\": each line is \"city or ZIP code = area label\"");
            return;
        }
        const std::string key = LowerAscii(Trim(line.substr(0, equals)));
        const std::string label(Trim(line.substr(equals + 1)));
        if (key.empty()) {
            error(number, "no city or ZIP code before \"=\"");
        } else if (criteria::AreaChoices.FindEntry(label) < 2) {
            error(number, QuotedText(label) + " is not an area label");
        } else if (lineOf.count(key)) {
            // The key is shown as the file writes it, not in the lower case it is compared in.
            error(number, QuotedText(std::string(Trim(line.substr(0, equals)))) +
                              " is given twice (also line " + std::to_string(lineOf[key]) + ")");
        } else {
            // A key is recorded only once its label is accepted, so a line refused for its label
            // does not block a later line for the same place. A repeated key is reported and the
            // first label stays.
            lineOf[key] = number;
            table.labels[key] = label;
        }
    });
    return table;
}

}  // namespace mkdb
