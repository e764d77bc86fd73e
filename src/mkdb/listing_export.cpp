// Export: record images turned back into CSV fields through columns bound once, and each row's
// fields read back through the builder's own reader to find what would not come back.
#include "mkdb/listing_export.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "criteria/choice_tables.h"
#include "mkdb/csv_listings.h"
#include "mkdb/index_columns.h"
#include "mkdb/shown_text.h"
#include "platform/system/ascii_text.h"
#include "platform/terminal/cp437.h"

namespace mkdb {

using platform::ascii_text::Trimmed;
using platform::ascii_text::TrimmedEnd;

using database::HomeField;

namespace {

// One column of the CSV file, bound to what fills it.
struct ExportColumn {
    const database::FieldLayout* layout = nullptr;  // the shown field, or none
    bool rightAligned = false;
    const IndexColumn* index = nullptr;  // the index field it sets, or none
};

// The columns in CsvColumnNames' order, bound once.
const std::vector<ExportColumn>& ExportColumns() {
    static const std::vector<ExportColumn> columns = [] {
        std::vector<ExportColumn> bound;
        for (std::string_view name : CsvColumnNames()) {
            ExportColumn column;
            if (const std::optional<HomeField> field = FindHomeField(name)) {
                column.layout = &database::HomeFieldLayouts[static_cast<std::size_t>(*field)];
                column.rightAligned = IsRightAligned(*field);
            }
            column.index = FindIndexColumn(name);
            bound.push_back(column);
        }
        return bound;
    }();
    return columns;
}

// The UTF-8 form of every code page 437 byte.
constexpr std::array<platform::cp437::Utf8Bytes, 256> Utf8OfBytes = [] {
    std::array<platform::cp437::Utf8Bytes, 256> table{};
    for (int byte = 0; byte < 256; ++byte)
        table[static_cast<std::size_t>(byte)] =
            platform::cp437::EncodeUtf8Bytes(platform::cp437::CodePoint(std::uint8_t(byte)));
    return table;
}();

// Printable ASCII is the same in both; each other byte has its own UTF-8 form.
bool SameInUtf8(char c) { return c >= 0x20 && c < 0x7F; }

void AppendUtf8(std::string_view text, std::string& out) {
    while (!text.empty()) {
        std::size_t same = 0;
        while (same < text.size() && SameInUtf8(text[same])) ++same;
        out.append(text.data(), same);
        if (same == text.size()) return;
        out += Utf8OfBytes[static_cast<std::uint8_t>(text[same])].View();
        text.remove_prefix(same + 1);
    }
}

void AppendNumber(long long number, std::string& out) {
    std::array<char, 24> digits;
    const auto end = std::to_chars(digits.begin(), digits.end(), number).ptr;
    out.append(digits.data(), end);
}

// A number, or nothing for 0.
void AppendCount(long long number, std::string& out) {
    if (number != 0) AppendNumber(number, out);
}

void AppendLabel(const criteria::ChoiceTable& table, int code, std::string& out) {
    if (code > 0 && table.IsStoredCode(code)) {
        out += table.Label(code + 1);
    } else if (code != 0) {
        AppendNumber(code, out);
    }
}

// A shown column's value when the home record leaves it blank: the index's, but for baths (a
// bath class is no number of baths).
void AppendIndexValue(const IndexColumn* column, const database::IndexRecord& index,
                      std::string& out) {
    if (column == nullptr) return;
    const double value = database::IndexValue(index, column->field);
    switch (column->meaning) {
        case Meaning::Price:
        case Meaning::Count:
            AppendCount(static_cast<long long>(value), out);
            break;
        case Meaning::Baths:
            break;
        case Meaning::LotArea:
            if (const std::optional<long long> area = LotAreaForCode(static_cast<int>(value)))
                AppendNumber(*area, out);
            break;
        case Meaning::Label:
            AppendLabel(*column->table, static_cast<int>(value), out);
            break;
    }
}

// The value of one column: the shown field's text when it holds one, else the index's value.
void ColumnValue(const ExportColumn& column, const database::HomeRecord& home,
                 const database::IndexRecord& index, std::string& value) {
    value.clear();
    if (column.layout != nullptr) {
        const std::string_view stored(home.bytes.data() + column.layout->offset,
                                      static_cast<std::size_t>(column.layout->width));
        AppendUtf8(column.rightAligned ? Trimmed(stored) : TrimmedEnd(stored), value);
        if (!value.empty()) return;
    }
    AppendIndexValue(column.index, index, value);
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

// What the CSV form of a field depends on, found in one pass over it.
struct FieldFacts {
    bool needsQuotes = false;  // a comma, a quote or a line break
    bool carriageReturn = false;
    int lineFeeds = 0;
    std::size_t characters = 0;  // UTF-8 characters
};

// What each byte is to a CSV field.
enum ByteFlag : std::uint8_t {
    QuoteOrComma = 1,
    CarriageReturn = 2,
    LineFeed = 4,
    Continuation = 8,  // of a UTF-8 character
};

constexpr std::array<std::uint8_t, 256> ByteFlags = [] {
    std::array<std::uint8_t, 256> flags{};
    flags['"'] = flags[','] = QuoteOrComma;
    flags['\r'] = CarriageReturn;
    flags['\n'] = LineFeed;
    for (int byte = 0x80; byte < 0xC0; ++byte) flags[static_cast<std::size_t>(byte)] = Continuation;
    return flags;
}();

FieldFacts FactsOf(std::string_view text) {
    unsigned seen = 0;
    std::size_t continuations = 0;
    for (const char c : text) {
        const unsigned flags = ByteFlags[static_cast<std::uint8_t>(c)];
        seen |= flags;
        continuations += flags >> 3;
    }
    FieldFacts facts;
    facts.needsQuotes = (seen & (QuoteOrComma | CarriageReturn | LineFeed)) != 0;
    facts.carriageReturn = (seen & CarriageReturn) != 0;
    if (seen & LineFeed)
        facts.lineFeeds = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    facts.characters = text.size() - continuations;
    return facts;
}

// One CSV field, quoted when it holds a comma, a quote or a line break.
void AppendCsvField(std::string_view text, const FieldFacts& facts, std::string& out) {
    if (!facts.needsQuotes) {
        out += text;
        return;
    }
    out += '"';
    for (const char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

// A field as written (in `field.text`), made what the CSV reader gives back: a line break in a
// (quoted) field comes back as one LF whether it was CR LF, LF or CR; what else a field holds
// comes back as it is (no field comes near the most the reader keeps of one). The line the
// next field starts on follows.
void ReadBack(const FieldFacts& facts, int& line, SourceField& field) {
    field.line = line;
    field.cut = false;
    field.characters = facts.characters;
    line += facts.lineFeeds;
    if (!facts.carriageReturn) return;
    std::string back;
    const std::string& written = field.text;
    for (std::size_t i = 0; i < written.size(); ++i) {
        const bool crLf = written[i] == '\r' && i + 1 < written.size() && written[i + 1] == '\n';
        back += written[i] == '\r' ? '\n' : written[i];
        if (crLf) ++i;
    }
    field.text = std::move(back);
    const FieldFacts readBack = FactsOf(field.text);
    field.characters = readBack.characters;
    line = field.line + readBack.lineFeeds;
}

// What a difference in a field of the index record is called: its column, where the column
// holds the field's own value, else the field in words (the lot's area gives the lot-size class).
std::string_view DifferenceName(const database::IndexFieldLayout& field) {
    return field.column == field.name ? field.name : field.spoken;
}

std::string Number(double value) {
    std::string text = std::to_string(value);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    return text;
}

// The reader's problem with a field as "NAME: WHY" (the place in full where it names no column).
std::string FieldDifference(const FieldProblem& problem) {
    return (problem.field.empty() ? problem.where : problem.field) + ": " + problem.reason;
}

}  // namespace

std::string FromCodePage437(std::string_view text) {
    std::string utf8;
    AppendUtf8(text, utf8);
    return utf8;
}

std::string ExportHeaderRow() {
    std::string row;
    for (std::string_view name : CsvColumnNames())
        row += (row.empty() ? "" : ",") + std::string(name);
    return row + "\r\n";
}

HomeExporter::HomeExporter(FormulaGuard guard) : guard_(guard) {
    fields_.line = 2;
    fields_.fields.resize(ExportColumns().size());
    fields_.fieldCount = fields_.fields.size();
}

HomeExporter::~HomeExporter() = default;

void HomeExporter::AppendRow(const database::HomeRecord& home, const database::IndexRecord& index,
                             std::string& out) {
    const std::vector<ExportColumn>& columns = ExportColumns();
    int line = fields_.line;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i > 0) out += ',';
        SourceField& field = fields_.fields[i];
        std::string& value = field.text;
        ColumnValue(columns[i], home, index, value);
        if (guard_ == FormulaGuard::On && NeedsFormulaGuard(value) && !IsPlainNumber(value))
            value.insert(value.begin(), '\'');
        const FieldFacts facts = FactsOf(value);
        AppendCsvField(value, facts, out);
        ReadBack(facts, line, field);
    }
    out += "\r\n";
}

std::vector<std::string> HomeExporter::Differences(const database::HomeRecord& home,
                                                   const database::IndexRecord& index) {
    std::vector<std::string> differences;
    std::vector<FieldProblem> problems;
    const ListingHome* const built = reader_.Read(fields_, problems);
    for (const FieldProblem& problem : problems) differences.push_back(FieldDifference(problem));
    if (!differences.empty() || !built) return differences;
    const std::string packed = PackHome(*built);
    for (const database::FieldLayout& layout : database::HomeFieldLayouts) {
        const auto offset = static_cast<std::size_t>(layout.offset);
        const auto width = static_cast<std::size_t>(layout.width);
        const std::string_view was(home.bytes.data() + offset, width);
        const std::string_view now = std::string_view(packed).substr(offset, width);
        if (was != now) {
            differences.push_back(std::string(layout.name) + " shown as " + QuotedText(was) +
                                  " would come back as " + QuotedText(now));
        }
    }
    for (std::size_t i = 0; i < database::IndexFieldLayouts.size(); ++i) {
        const auto field = static_cast<database::IndexField>(i);
        const double was = database::IndexValue(index, field);
        const double now = database::IndexValue(built->index, field);
        if (was != now) {
            differences.push_back(std::string(DifferenceName(database::LayoutOf(field))) +
                                  " searched as " + Number(was) + " would come back as " +
                                  Number(now));
        }
    }
    return differences;
}

ExportedHeader ExportHeader(const database::HomeRecord& header) {
    const database::HeaderRecord texts = database::UnpackHeaderRecord(header.bytes.data(), true);
    return {FromCodePage437(TrimmedEnd(texts.databaseDescription)),
            FromCodePage437(TrimmedEnd(texts.requesterName))};
}

}  // namespace mkdb
