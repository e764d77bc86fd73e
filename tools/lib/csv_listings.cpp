// Homes from CSV: the header row binds each column to a home field, an index field or both;
// every further row fills one home, and a value that cannot be stored exactly is an error.
#include "csv_listings.h"

#include <algorithm>
#include <array>
#include <optional>

#include "criteria/choice_tables.h"
#include "csv_reader.h"
#include "info/site_texts.h"
#include "plain_numbers.h"
#include "shown_text.h"

namespace tools {

using database::HomeField;
using database::IndexRecord;

namespace {

// How a column's value reaches the index record.
enum class Meaning { Price, Count, Baths, LotArea, Label };

// One row of the table that tells StoreIndexValue how to turn a column's text into an index field.
// `code` is a pointer to member, so one statement can write whichever 16-bit field the row names;
// it stays null for Price and Baths, which StoreIndexValue assigns by field name.
struct IndexColumn {
    std::string_view name;
    Meaning meaning;
    std::int16_t IndexRecord::*code = nullptr;     // Count, LotArea and Label
    const criteria::ChoiceTable* table = nullptr;  // Label
    bool required = false;
};

// The length must equal the number of rows: a larger one would leave trailing entries with empty
// names, which FindIndexColumn would match to a column without a name. A Count row must also bear
// the name of a home field, since StoreIndexValue takes the width from FindHomeField without
// testing the result. A Label row needs both `code` and `table`.
constexpr std::array<IndexColumn, 14> IndexColumns{{
    {"price", Meaning::Price, nullptr, nullptr, true},
    {"area", Meaning::Label, &IndexRecord::area, &criteria::AreaChoices, true},
    {"bedrooms", Meaning::Count, &IndexRecord::bedrooms},
    {"baths", Meaning::Baths},
    {"squareFeet", Meaning::Count, &IndexRecord::squareFeet},
    {"garageSize", Meaning::Count, &IndexRecord::garageSize},
    {"lotArea", Meaning::LotArea, &IndexRecord::lotSize},
    {"lotDescriptionA", Meaning::Label, &IndexRecord::lotDescriptionA,
     &criteria::LotDescriptionChoices},
    {"lotDescriptionB", Meaning::Label, &IndexRecord::lotDescriptionB,
     &criteria::LotDescriptionChoices},
    {"heatType", Meaning::Label, &IndexRecord::heatType, &criteria::HeatChoices},
    {"financing1", Meaning::Label, &IndexRecord::financing1, &criteria::FinancingChoices},
    {"financing2", Meaning::Label, &IndexRecord::financing2, &criteria::FinancingChoices},
    {"financing3", Meaning::Label, &IndexRecord::financing3, &criteria::FinancingChoices},
    {"financing4", Meaning::Label, &IndexRecord::financing4, &criteria::FinancingChoices},
}};

constexpr long long HighestPrice = 9999999;  // seven digits, the width of the price field
// Counts are cast to std::int16_t when stored, so a larger number would come out changed.
constexpr long long HighestCount = 32767;    // signed 16-bit
// Bounds the number typed, not the number stored: LotSizeCode reduces the area to a small class
// code, which is what the 16-bit field receives.
constexpr long long HighestLotArea = 2147483647;
// Applies to errors and warnings separately. It limits the messages kept; errors past it are still
// counted.
constexpr int MostErrors = 100;

// A value refused, and why.
using Refusal = std::optional<std::string>;

std::string Quoted(std::string_view text) { return QuotedText(text); }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimEnd(std::string_view text) {
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

std::string_view Trim(std::string_view text) {
    text = TrimEnd(text);
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    return text;
}

// The four-iterator std::equal also compares lengths, so a prefix does not match. Only A to Z are
// folded; other bytes must be equal as they stand, whatever the locale.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

// A whole number of digits only, at most `highest`.
std::optional<long long> WholeNumber(std::string_view text, long long highest, Refusal& refusal) {
    // Tested before parsing so that "1,250" or "-3" gets the message about digits, and what fails
    // further down is a matter of size.
    if (!IsAllDigits(text)) {
        refusal = Quoted(text) + " is not a whole number (digits only, like 1250)";
        return std::nullopt;
    }
    const std::optional<long long> value = ParseWholeNumber(text);
    // Digits that the parser cannot turn into a number are reported as too large, like a number
    // above `highest`.
    if (!value || *value > highest) {
        refusal = Quoted(text) + " does not fit its field: at most " + std::to_string(highest);
        return std::nullopt;
    }
    return value;
}

// The enumerator's value is the index into HomeFieldLayouts, so the enum and that table must keep
// the same order.
int FieldWidth(HomeField field) {
    return database::HomeFieldLayouts[static_cast<int>(field)].width;
}

// Gives 1 for an exponent of zero or less. Powers up to 10^18 fit in long long; 10^19 does not.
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

// Called once FindEntry has found no entry. A label that differs only in case is suggested, not
// accepted; without one, the message lists the labels that may be used.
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
    // FindEntry gives 0 for no match. Entry 1 is a real label, the one that leaves the item out,
    // so an optional column accepts and stores it while a required column refuses it.
    if (entry == 0) return LabelRefusal(*column.table, value);
    if (entry == 1 && column.required)
        return Quoted(value) + " names no " + std::string(column.name) + ", and one is required";
    // The record holds the stored code, which StoredCode derives from the entry, not the entry's
    // own number.
    index.*column.code = static_cast<std::int16_t>(criteria::StoredCode(entry));
    return std::nullopt;
}

// Expects a trimmed value that is not empty, as ReadValue passes it. The index field is written
// only after its conversion succeeds, so a refused value leaves the field as it was; an empty
// result means the value was stored.
Refusal StoreIndexValue(const IndexColumn& column, std::string_view value, IndexRecord& index) {
    Refusal refusal;
    switch (column.meaning) {
        case Meaning::Price:
            if (const auto price = WholeNumber(value, HighestPrice, refusal))
                index.price = static_cast<std::int32_t>(*price);
            break;
        case Meaning::Count: {
            const HomeField field = *FindHomeField(column.name);
            // The same number goes into the home record as text and into the index as 16 bits, so
            // the tighter limit applies. A field 2 wide allows 10^2 - 1 = 99; one 5 wide could
            // show 99,999, but the limit is then 32,767.
            const long long highest = std::min(HighestCount, Power10(FieldWidth(field)) - 1);
            if (const auto count = WholeNumber(value, highest, refusal))
                index.*column.code = static_cast<std::int16_t>(*count);
            break;
        }
        case Meaning::Baths:
            // The index receives the code of a bath class, not the number itself; BathsIndexValue
            // picks the class.
            if (const auto baths = ParseDecimal(value))
                index.baths = BathsIndexValue(*baths);
            else
                refusal = Quoted(value) + " is not a number of baths (like 2 or 2.5)";
            break;
        case Meaning::LotArea:
            if (const auto area = WholeNumber(value, HighestLotArea, refusal))
                index.*column.code = LotSizeCode(*area);
            break;
        case Meaning::Label:
            refusal = StoreLabel(column, value, index);
            break;
    }
    return refusal;
}

// Fills one text field of the home. It is stored only after the encoding and the width have both
// been accepted, so text is refused here rather than cut later by PlaceText.
Refusal StoreText(HomeField field, std::string_view value, ListingHome& home) {
    if (!IsUtf8(value)) return std::string("not UTF-8 text; save the file as UTF-8");
    // Converted before it is measured, because the width counts bytes of the stored text. An
    // accented e takes two bytes in UTF-8 but one in code page 437, so measuring `value` would
    // refuse text that fits.
    std::string text = info::ToCodePage437(value);
    const int width = FieldWidth(field);
    if (text.size() > static_cast<std::size_t>(width)) {
        return "text of " + std::to_string(text.size()) +
               " characters is longer than the field's " + std::to_string(width);
    }
    home[field] = std::move(text);
    return std::nullopt;
}

// Matches the name exactly, case included. The pointer leads into the constant table, so a Column
// can keep it for as long as it likes; null means the name sets no index field.
const IndexColumn* FindIndexColumn(std::string_view name) {
    const auto found = std::find_if(IndexColumns.begin(), IndexColumns.end(),
                                    [&](const IndexColumn& column) { return column.name == name; });
    return found == IndexColumns.end() ? nullptr : &*found;
}

// A column of the file: the home field it fills and the index field it sets, one or both.
struct Column {
    // A copy, because Read uses the same Row for the header and for the rows after it; a view of
    // the header's text would not outlast the next call to Next.
    std::string name;
    std::optional<HomeField> field;
    const IndexColumn* index = nullptr;
};

bool IsBlankRow(const csv::Row& row) {
    // A field cut short counts as content even when the part kept is blank. A row of separators
    // alone, such as ",,,", is blank and so is not taken for a home with missing values.
    return std::all_of(row.fields.begin(), row.fields.end(),
                       [](const csv::Field& field) { return !field.cut && Trim(field.text).empty(); });
}

// Serves one file. Read binds the header into columns_, then ReadHome passes each field to
// ReadValue by its position, so columns_ must stay in file order. Problems are gathered in report_
// while reading goes on, and homes reach the sink until the first error. Read moves report_ out at
// its end, so an object is used for a single Read.
class CsvListingsReader {
  public:
    CsvListingsReader(std::string_view fileName, const HomeSink& sink)
        : fileName_(fileName), sink_(sink) {}

    CsvReport Read(csv::Reader& reader) {
        csv::Row row;
        // No first row means either an empty file or a failure in the reader. Only the empty file
        // is reported here; the failures are reported further down, together with those met after
        // the header.
        if (!reader.Next(row)) {
            if (!reader.Error() && !reader.ReadFailed())
                Error(1, 0, "no header row: the file is empty");
        } else if (BindHeader(row)) {
            ReadHomes(reader, row);
        }
        // Comes after the errors of the rows before it, which keeps the list in file order. It is
        // left out when the list is already full, or when reading stopped at too many homes.
        if (reader.Error() && errorCount_ < MostErrors && !stopped_)
            Error(reader.Error()->line, reader.Error()->column, reader.Error()->message);
        if (reader.ReadFailed() && !stopped_)
            Error(row.line, 0, "the file could not be read to its end");
        // With 103 errors, the first 100 are kept and the last line reads "... and 3 more errors".
        if (errorCount_ > MostErrors) {
            report_.errors.push_back("... and " + std::to_string(errorCount_ - MostErrors) +
                                     " more errors");
        }
        return std::move(report_);
    }

  private:
    std::string Where(int line, int column) const {
        std::string where = ShownText(fileName_) + " line " + std::to_string(line);
        if (column > 0) {
            where += ", column " + std::to_string(column);
            // The number can lie past the header's columns, as when a row has too many fields, so
            // it is checked before it indexes columns_. Columns are numbered from 1, the vector
            // from 0.
            if (column <= static_cast<int>(columns_.size()) && !columns_[column - 1].name.empty())
                where += " (" + ShownText(columns_[column - 1].name) + ")";
        }
        return where;
    }

    void Error(int line, int column, std::string_view message) {
        // Counting goes on past the limit because Read needs the total, and because BindHeader and
        // ReadHome compare counts to learn whether something failed in between.
        if (++errorCount_ > MostErrors) return;
        report_.errors.push_back(Where(line, column) + ": " + std::string(message));
    }

    void Warning(int line, int column, std::string_view message) {
        // At exactly 100 warnings one closing line is added, which makes the size 101; after that
        // neither branch applies and the list stops growing.
        if (report_.warnings.size() == static_cast<std::size_t>(MostErrors)) {
            report_.warnings.push_back("... and more warnings of the same kind");
        } else if (report_.warnings.size() < static_cast<std::size_t>(MostErrors)) {
            report_.warnings.push_back(Where(line, column) + ": warning: " + std::string(message));
        }
    }

    // Returns false when the header itself added an error, and Read then skips the homes: without
    // a sound header, values could not be matched to fields.
    bool BindHeader(const csv::Row& header) {
        const int before = errorCount_;
        if (header.fieldCount > csv::MostRowFields) {
            Error(header.line, 0,
                  "more than " + std::to_string(csv::MostRowFields) + " columns in the header row");
            return false;
        }
        // All columns are bound before the required ones are looked for, since those may stand
        // anywhere in the row. The loop after it does not stop at the first one missing, so price
        // and area can both be reported in one run.
        for (const csv::Field& field : header.fields) BindColumn(field);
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

    void BindColumn(const csv::Field& header) {
        const std::string name(Trim(header.text));
        // Searched before the new column is added; otherwise the column would find itself. The
        // position is turned into a number at once, because push_back may invalidate the iterator.
        const auto twin = std::find_if(columns_.begin(), columns_.end(),
                                       [&](const Column& column) { return column.name == name; });
        // Without a twin this equals the new column's own number, so the later test `twinNumber <
        // number` is false. For a third column with a new name it is 2 + 1 = 3, against 3.
        const int twinNumber = static_cast<int>(twin - columns_.begin()) + 1;
        const bool named = !name.empty();
        // Added even when it is about to be refused, so that positions in columns_ keep matching
        // positions in the row and Where can name the column in the message.
        columns_.push_back(Column{name, FindHomeField(name), FindIndexColumn(name)});
        const Column& column = columns_.back();
        const int number = static_cast<int>(columns_.size());
        if (!named) {
            Error(1, number, "a column without a name");
        } else if (header.cut || (!column.field && !column.index)) {
            // A name that was cut is refused even if the part kept matches a known one.
            Error(1, number, UnknownColumnMessage(name));
        } else if (twinNumber < number) {
            Error(1, number, "named twice (also column " + std::to_string(twinNumber) + ")");
        }
    }

    // Binding is case-sensitive, so "Price" is refused, but the message then suggests "price".
    static std::string UnknownColumnMessage(std::string_view name) {
        for (std::string_view known : CsvColumnNames()) {
            if (SameIgnoringCase(known, name))
                return "not a column name; did you mean " + Quoted(known) + "?";
        }
        return "not a column name (the manual lists them)";
    }

    void ReadHomes(csv::Reader& reader, csv::Row& row) {
        while (reader.Next(row)) {
            // Skipped ahead of the limit test, so blank rows after the last permitted home do not
            // count as one too many.
            if (IsBlankRow(row)) continue;
            // Tested before the row is read: exactly MostHomes homes are accepted, and the next
            // row that is not blank ends the reading.
            if (report_.homes == MostHomes) {
                Error(row.line, 0,
                      "more than 32,766 homes, the most a database can hold; nothing written");
                // Keeps Read from adding a syntax or read error after this one, as the rest of the
                // file is not looked at.
                stopped_ = true;
                return;
            }
            ReadHome(row);
        }
    }

    void ReadHome(const csv::Row& row) {
        const std::size_t expected = columns_.size();
        // The count and the stored fields are separate: `fields` may hold fewer than `fieldCount`
        // says. The line of the first surplus field is therefore used only if that field was kept,
        // and the row's line otherwise.
        if (row.fieldCount > expected) {
            const int line =
                row.fields.size() > expected ? row.fields[expected].line : row.line;
            Error(line, static_cast<int>(expected) + 1,
                  "more fields than the header's " + std::to_string(expected) + " columns");
            return;
        }
        // Points at the first column without a value: three fields under a header of five are
        // reported at column 4, with that column's name. A row refused for its number of fields
        // returns before it is counted as a home.
        if (row.fieldCount < expected) {
            Error(row.fields.back().line, static_cast<int>(row.fields.size()) + 1,
                  "missing: the row has " + std::to_string(row.fields.size()) +
                      " fields where the header has " + std::to_string(expected));
            return;
        }
        ListingHome home;
        const int before = errorCount_;
        // Goes on after a refused value, so that one run reports the problems of the whole row.
        for (std::size_t i = 0; i < expected; ++i)
            ReadValue(static_cast<int>(i), row.fields[i], home);
        ++report_.homes;
        // One error anywhere in the file closes the sink for the rest of it; later rows are only
        // checked. Homes before that error have already been handed over, so the caller must look
        // at the errors before using them.
        if (errorCount_ == before && errorCount_ == 0) sink_(std::move(home));
    }

    void ReadValue(int index, const csv::Field& field, ListingHome& home) {
        const Column& column = columns_[index];
        // Values for the index are parsed or looked up, so blanks on both sides are dropped. Plain
        // text keeps its leading blanks, which may be meant, and loses only the trailing ones.
        const std::string_view value = column.index ? Trim(field.text) : TrimEnd(field.text);
        Refusal refusal;
        // Tested first because the text of a cut field is incomplete and must not be parsed. A
        // column without an index part has a home field here, since BindHeader refuses columns
        // that have neither; that is why `column.field` can be dereferenced.
        if (field.cut) {
            refusal = column.index ? QuotedText(value, true) +
                                         " is far too long for its field"
                                   : "text of " + std::to_string(field.characters) +
                                         " characters is longer than the field's " +
                                         std::to_string(FieldWidth(*column.field));
        } else if (value.empty()) {
            // A blank in an optional column is no error; both records keep their defaults for it.
            if (column.index && column.index->required) refusal = "blank, but every home needs one";
        } else if (column.index) {
            refusal = StoreIndexValue(*column.index, value, home.index);
        }
        // A column bound to both records is stored in the index first, and its text only if the
        // index accepted it. If the text is then refused, the index value already set does no
        // harm, as the error keeps this home from the sink.
        if (!refusal && column.field && !value.empty())
            refusal = StoreText(*column.field, value, home);
        if (refusal) {
            Error(field.line, index + 1, *refusal);
        } else if (column.field && !value.empty()) {
            // Question marks already in the input are subtracted, so only replaced characters are
            // counted. "Why? " followed by a snowman has one before and two after conversion,
            // which gives 1.
            const int unmapped = QuestionMarks(home[*column.field]) - QuestionMarks(value);
            if (unmapped > 0) {
                Warning(field.line, index + 1,
                        std::to_string(unmapped) + (unmapped == 1 ? " character" : " characters") +
                            " not in the PC character set, stored as \"?\"");
            }
        }
    }

    static int QuestionMarks(std::string_view text) {
        return static_cast<int>(std::count(text.begin(), text.end(), '?'));
    }

    // Borrowed, as is the sink below: the name and the function must both outlive this object.
    std::string_view fileName_;
    const HomeSink& sink_;
    std::vector<Column> columns_;
    CsvReport report_;
    // May be larger than the number of messages in report_.errors.
    int errorCount_ = 0;
    bool stopped_ = false;  // at the first row past the most homes
};

// The length of the UTF-8 sequence `lead` starts and the lowest code point it may encode; 0
// for a byte that starts none.
int SequenceLength(unsigned char lead, char32_t& lowest) {
    // The high bits of the lead byte give the length: 110 for two bytes, 1110 for three, 11110 for
    // four. Plain ASCII bytes also end in the 0 case, so the caller deals with them first.
    if ((lead & 0xE0) == 0xC0) {
        lowest = 0x80;
        return 2;
    }
    if ((lead & 0xF0) == 0xE0) {
        lowest = 0x800;
        return 3;
    }
    if ((lead & 0xF8) == 0xF0) {
        lowest = 0x10000;
        return 4;
    }
    return 0;
}

}  // namespace

std::vector<std::string_view> CsvColumnNames() {
    std::vector<std::string_view> names;
    for (const database::FieldLayout& layout : database::HomeFieldLayouts)
        names.push_back(layout.name);
    for (const IndexColumn& column : IndexColumns) {
        // A name that is also a home field was added by the first loop, so "price" is not listed
        // twice.
        if (!FindHomeField(column.name)) names.push_back(column.name);
    }
    return names;
}

// The reader object lasts for this one expression, so its references to the name and the sink need
// to hold only during the call.
CsvReport ReadCsvListings(std::string_view fileName, csv::Reader& reader, const HomeSink& sink) {
    return CsvListingsReader(fileName, sink).Read(reader);
}

// Runs the other overload on text in memory, with a sink that collects the homes. When there are
// errors, `homes` holds those accepted before the first one, not an empty list.
CsvListings ReadCsvListings(std::string_view fileName, std::string_view text) {
    CsvListings listings;
    csv::Reader reader(csv::TextSource(text));
    CsvReport report = ReadCsvListings(
        fileName, reader, [&](ListingHome&& home) { listings.homes.push_back(std::move(home)); });
    listings.errors = std::move(report.errors);
    listings.warnings = std::move(report.warnings);
    return listings;
}

// Decodes each sequence and checks the resulting code point, as right-looking bytes can still
// spell a forbidden value. Empty text counts as well-formed.
bool IsUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        char32_t lowest = 0;
        const int length = SequenceLength(lead, lowest);
        // The length is checked against the end of the text before the loop below reads the
        // following bytes.
        if (length == 0 || i + length > text.size()) return false;
        // Keeps the payload bits of the lead byte: the mask is 0x1F for two bytes, 0x0F for three
        // and 0x07 for four. For C3 A9, C3 gives 3, and (3 << 6) | 0x29 is 0xE9.
        char32_t code = lead & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        // Refuses overlong forms, values past the end of Unicode and surrogates. C0 AF, for
        // example, decodes to 0x2F, which is below the 0x80 that two bytes must reach.
        if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

}  // namespace tools
