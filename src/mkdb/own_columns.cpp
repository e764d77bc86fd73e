// The rules of the builder's own columns, and of every row whatever its columns: the header
// row bound to the column names the manual lists, each value checked and stored, each problem
// named by its place.
#include <algorithm>
#include <cmath>
#include <string>

#include "criteria/choice_tables.h"
#include "info/site_texts.h"
#include "mkdb/listing_row_rules.h"
#include "mkdb/plain_numbers.h"
#include "platform/system/ascii_text.h"

namespace mkdb::listing_rules {

using platform::ascii_text::SameIgnoringCase;
using platform::ascii_text::SpacesAndTabs;
using platform::ascii_text::Trimmed;
using platform::ascii_text::TrimmedEnd;

namespace {

// A whole number of digits only, at most `highest`.
std::optional<long long> WholeNumber(std::string_view text, long long highest, Refusal& refusal) {
    // Signs, separators and blanks stop here, so "-5" and "1,250" get the message about digits and
    // only a true whole number reaches the range test.
    if (!IsAllDigits(text)) {
        refusal = Quoted(text) + " is not a whole number (digits only, like 1250)";
        return std::nullopt;
    }
    // The text is known to be digits, so no value here means a number too large for long long; it
    // gets the same message as one above `highest`.
    const std::optional<long long> value = ParseWholeNumber(text);
    if (!value || *value > highest) {
        refusal = Quoted(text) + " does not fit its field: at most " + std::to_string(highest);
        return std::nullopt;
    }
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

// A value that differs from a label only in case gets that one label back as a suggestion; any
// other gets the whole list. Both loops start at entry 2, so entry 1 is never suggested.
std::string LabelRefusal(const criteria::ChoiceTable& table, std::string_view value) {
    for (int entry = 2; entry <= table.Count(); ++entry) {
        if (SameIgnoringCase(table.Label(entry), value)) {
            return Quoted(value) + " is not one of its labels; did you mean " +
                   Quoted(table.Label(entry)) + "?";
        }
    }
    return Quoted(value) + " is not one of its labels: " + LabelList(table);
}

// Stores one value in the index record, converted as its column's meaning asks. A refused value
// leaves the record as it was, and an empty result means it was stored.
Refusal StoreIndexValue(const IndexColumn& column, std::string_view value, IndexRecord& index) {
    Refusal refusal;
    switch (column.meaning) {
        case Meaning::Price:
            if (const auto price = WholeNumber(value, HighestPrice, refusal))
                index.price = static_cast<std::int32_t>(*price);
            break;
        case Meaning::Count: {
            // Dereferenced without a test: every Count column must also be the name of a home
            // field.
            const HomeField field = *FindHomeField(column.name);
            // The same digits are also stored as text, so the limit is the smaller of HighestCount
            // and the largest number the text field can show: a width of 2 gives 10^2 - 1 = 99.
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
        // The limit applies to the area as written; what the index keeps is the code LotSizeCode
        // makes of it.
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
    // The subtraction moves 0x20..0x7E to 0..0x5E. Control characters wrap round to high values (a
    // tab, 0x09, becomes 0xE9) and 0x7F becomes 0x5F, so one comparison catches both ends. Empty
    // text passes.
    for (const char c : text) outside |= static_cast<unsigned char>(c - 0x20) >= 0x5F;
    return outside == 0;
}

Refusal StoreText(HomeField field, std::string_view value, ListingHome& home) {
    const bool printable = IsPrintableAscii(value);
    // Plain ASCII skips both the UTF-8 test and the conversion; anything else must be valid UTF-8
    // before it is converted.
    if (!printable && !IsUtf8(value)) return std::string("not UTF-8 text; save the file as UTF-8");
    std::string text = printable ? std::string(value) : info::ToCodePage437(value);
    const int width = FieldWidth(field);
    // Measured after conversion, because the field holds code page 437 bytes: "é" is two bytes in
    // UTF-8 but takes one place here.
    if (text.size() > static_cast<std::size_t>(width)) {
        return "text of " + std::to_string(text.size()) +
               " characters is longer than the field's " + std::to_string(width);
    }
    home[field] = std::move(text);
    return std::nullopt;
}

// A field that was cut counts as content even if the part kept is blank. A row with no fields at
// all is blank, which ReadHome relies on.
bool IsBlankRow(const SourceRow& row) {
    return std::all_of(row.fields.begin(), row.fields.end(), [](const SourceField& field) {
        return !field.cut && Trimmed(field.text, SpacesAndTabs).empty();
    });
}

}  // namespace

Refusal StoreLabel(const IndexColumn& column, std::string_view value, IndexRecord& index) {
    const int entry = column.table->FindEntry(value);
    if (entry == 0) return LabelRefusal(*column.table, value);
    // Entry 1 is a label the table knows but it names no choice, so a required column refuses it
    // while other columns store it.
    if (entry == 1 && column.required)
        return Quoted(value) + " names no " + std::string(column.name) + ", and one is required";
    // The index holds the stored code of the entry, not its position in the table.
    database::Int16Field(index, column.field) =
        static_cast<std::int16_t>(criteria::StoredCode(entry));
    return std::nullopt;
}

// Binds the header, then takes rows until the input ends, the reader fails or TakeRow says stop. A
// refused header ends the reading, since no value could be matched to a column.
ListingReport ListingRowRules::Read(csv::Reader& reader) {
    SourceRow row;
    if (!reader.Next(row)) {
        // A reader that stopped on an error also yields no row; that case is reported below with
        // its real cause, not as an empty file.
        if (!reader.Error() && !reader.ReadFailed())
            Error(1, 0, "no header row: the file is empty");
    } else if (Header(row)) {
        while (reader.Next(row) && TakeRow(row)) {
        }
    }
    // Once the limit on homes has stopped the reading, later trouble in the input is no longer
    // reported.
    if (reader.Error() && errorCount_ < MostErrors && !stopped_)
        Error(reader.Error()->line, reader.Error()->column, reader.Error()->message);
    if (reader.ReadFailed() && !stopped_)
        Error(row.line, 0, "the file could not be read to its end");
    return Finish();
}

// Returns false only when the limit on homes is passed; a row with errors still returns true, so
// the rows after it are checked too.
bool ListingRowRules::TakeRow(const SourceRow& row) {
    if (IsBlankRow(row)) return true;
    // Tested after blank rows are skipped, so blank lines following the last permitted home do no
    // harm.
    if (report_.homes == MostHomes) {
        Error(row.line, 0, "more than 32,766 homes, the most a database can hold; nothing written");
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

// Takes a message that already names its place. It shares the count with Error, so it too keeps
// homes from the sink and adds to the "more errors" total.
void ListingRowRules::SourceError(const std::string& message) {
    if (stopped_) return;
    if (++errorCount_ <= MostErrors) report_.errors.push_back(message);
}

// Moves the report out, so this must be the last step of a reading. Errors were counted past
// MostErrors without being kept; three beyond it give "... and 3 more errors".
ListingReport ListingRowRules::Finish() {
    Summarise();
    if (errorCount_ > MostErrors) {
        report_.errors.push_back("... and " + std::to_string(errorCount_ - MostErrors) +
                                 " more errors");
    }
    return std::move(report_);
}

bool ListingRowRules::BindOwnColumns() {
    SourceRow header;
    header.line = 1;
    for (std::string_view name : CsvColumnNames())
        header.fields.push_back(SourceField{std::string(name), 1, name.size(), false});
    header.fieldCount = header.fields.size();
    return BindHeader(header);
}

// Reads one row by itself, with errors going to `problems` instead of the report. The columns must
// be bound first.
void ListingRowRules::ReadRow(const SourceRow& row, std::vector<FieldProblem>& problems) {
    report_ = ListingReport{};
    // ReadHome hands a home to the sink only while the count is zero, so a count left from an
    // earlier row would hold back every later one.
    errorCount_ = 0;
    problems.clear();
    fieldProblems_ = &problems;
    if (!IsBlankRow(row)) ReadHome(row);
    // `problems` belongs to the caller, so the pointer must not outlive this call.
    fieldProblems_ = nullptr;
}

// Columns count from 1. Zero, meaning the whole row, and numbers past the header give an empty
// name.
std::string_view ListingRowRules::ColumnName(int column) const {
    const bool named = column > 0 && column <= static_cast<int>(columns_.size());
    return named ? std::string_view(columns_[column - 1].name) : "";
}

std::string ListingRowRules::Where(int line, int column) const {
    if (place) return place(line, ColumnName(column));
    std::string where = ShownText(fileName_) + " line " + std::to_string(line);
    if (column > 0) {
        where += ", column " + std::to_string(column);
        if (!ColumnName(column).empty()) where += " (" + ShownText(ColumnName(column)) + ")";
    }
    return where;
}

void ListingRowRules::Error(int line, int column, std::string_view message) {
    // Counts first, so errors past the limit are dropped but still appear in the total.
    if (++errorCount_ > MostErrors) return;
    if (fieldProblems_) {
        fieldProblems_->push_back(
            {ShownText(ColumnName(column)), Where(line, column), std::string(message)});
        return;
    }
    report_.errors.push_back(Where(line, column) + ": " + std::string(message));
}

void ListingRowRules::Warning(int line, int column, std::string_view message) {
    // The closing line is added once: it takes the list to MostErrors + 1, and then neither branch
    // applies.
    if (report_.warnings.size() == static_cast<std::size_t>(MostErrors)) {
        report_.warnings.push_back("... and more warnings of the same kind");
    } else if (report_.warnings.size() < static_cast<std::size_t>(MostErrors)) {
        report_.warnings.push_back(Where(line, column) + ": warning: " + std::string(message));
    }
}

bool ListingRowRules::BindHeader(const SourceRow& header) {
    const int before = errorCount_;
    if (header.fieldCount > MostRowFields) {
        Error(header.line, 0,
              "more than " + std::to_string(MostRowFields) + " columns in the header row");
        return false;
    }
    // Every column is bound before the required ones are looked for, so one pass reports all the
    // header's problems.
    for (const SourceField& field : header.fields) BindColumn(field);
    for (const IndexColumn& column : IndexColumns) {
        if (column.required && !HasColumn(column.name)) {
            Error(header.line, 0,
                  "no " + std::string(column.name) + " column; price and area are required");
        }
    }
    return errorCount_ == before;
}

bool ListingRowRules::HasColumn(std::string_view name) const {
    return std::any_of(columns_.begin(), columns_.end(),
                       [&](const Column& column) { return column.name == name; });
}

void ListingRowRules::BindColumn(const SourceField& header) {
    const std::string name(Trimmed(header.text, SpacesAndTabs));
    const auto twin = std::find_if(columns_.begin(), columns_.end(),
                                   [&](const Column& column) { return column.name == name; });
    // Worked out before push_back, which may invalidate the iterator. Without a twin it equals the
    // new column's own number: with two columns bound, both are 3, and the test for "named twice"
    // fails.
    const int twinNumber = static_cast<int>(twin - columns_.begin()) + 1;
    const bool named = !name.empty();
    // Added even when it is about to be refused, so later columns keep their numbers and Error can
    // look up this one's name.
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

std::string ListingRowRules::UnknownColumnMessage(std::string_view name) {
    for (std::string_view known : CsvColumnNames()) {
        if (SameIgnoringCase(known, name))
            return "not a column name; did you mean " + Quoted(known) + "?";
    }
    return "not a column name (the manual lists them)";
}

void ListingRowRules::ReadHome(const SourceRow& row) {
    const std::size_t expected = columns_.size();
    if (row.fieldCount > expected) {
        // The test above was on fieldCount, so the size of `fields` is checked before it is
        // indexed.
        const int line = row.fields.size() > expected ? row.fields[expected].line : row.line;
        Error(line, static_cast<int>(expected) + 1,
              "more fields than the header's " + std::to_string(expected) + " columns");
        return;
    }
    if (row.fieldCount < expected) {
        // A row with no fields counts as blank and never gets here, so back() is valid. With 3
        // fields under 5 columns the error points at column 4.
        Error(row.fields.back().line, static_cast<int>(row.fields.size()) + 1,
              "missing: the row has " + std::to_string(row.fields.size()) +
                  " fields where the header has " + std::to_string(expected));
        return;
    }
    ListingHome home;
    const int before = errorCount_;
    for (std::size_t i = 0; i < expected; ++i) ReadValue(static_cast<int>(i), row.fields[i], home);
    ++report_.homes;
    // After the first error no further home reaches the sink, but the remaining rows are still
    // read for their own errors.
    if (errorCount_ == before && errorCount_ == 0) sink_(std::move(home));
}

void ListingRowRules::ReadValue(int index, const SourceField& field, ListingHome& home) {
    const Column& column = columns_[index];
    // Index values lose blanks on both sides; text keeps its leading ones.
    const std::string_view value = FormulaUnguarded(
        column.index ? Trimmed(field.text, SpacesAndTabs) : TrimmedEnd(field.text, SpacesAndTabs));
    Refusal refusal;
    // Comes first because a cut field holds only part of its text, which must not be judged or
    // stored as the whole.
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
        // An area found in the table is replaced for the index only; the text field below still
        // gets the value as written.
        refusal = StoreIndexValue(*column.index, area ? *area : value, home.index);
    }
    // A column can feed both the index and a text field; the text is stored only if the index
    // accepted the value.
    if (!refusal && column.field && !value.empty()) refusal = StoreText(*column.field, value, home);
    if (refusal) {
        Error(field.line, index + 1, *refusal);
    } else if (column.field && !value.empty() && home[*column.field] != value) {
        // Question marks already in the value are subtracted: one in the source and three as
        // stored means two characters were lost.
        const int unmapped = QuestionMarks(home[*column.field]) - QuestionMarks(value);
        if (unmapped > 0) {
            Warning(field.line, index + 1,
                    std::to_string(unmapped) + (unmapped == 1 ? " character" : " characters") +
                        " not in the PC character set, stored as \"?\"");
        }
    }
}

int ListingRowRules::QuestionMarks(std::string_view text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '?'));
}

}  // namespace mkdb::listing_rules
