// The CSV reader: one pass over the bytes through a fixed buffer, field by field, counting
// lines as it goes.
#include "mkdb/csv_reader.h"

#include <algorithm>
#include <cstring>

namespace mkdb::csv {

namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t BufferBytes = 64 * 1024;

// Bytes of the form 10xxxxxx continue a UTF-8 character, so a two-byte letter such as C3 A9 counts
// once.
bool StartsCharacter(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

}  // namespace

Reader::Reader(ByteSource source) : source_(std::move(source)), buffer_(BufferBytes) {}

// Overwrites the whole buffer, so it may run only when every byte in it has been used. After the
// end or a failed read the source is not called again.
bool Reader::Fill() {
    if (ended_) return false;
    const std::int64_t got = source_(std::span<char>(buffer_.data(), buffer_.size()));
    if (got <= 0) {
        ended_ = true;
        readFailed_ = got < 0;
        length_ = position_ = 0;
        return false;
    }
    bytesRead_ += static_cast<std::uint64_t>(got);
    length_ = static_cast<std::size_t>(got);
    position_ = 0;
    return true;
}

// May refill the buffer, so it has to come before each Peek at a new position.
bool Reader::AtEnd() { return position_ >= length_ && !Fill(); }

bool Reader::AtLineBreak() { return !AtEnd() && (Peek() == '\n' || Peek() == '\r'); }

// Steps over one line break (CR LF, LF or CR), counting the line.
void Reader::SkipLineBreak() {
    // Noted before stepping on, since AtEnd may replace the buffer: a CR at its end and an LF at
    // the start of the next still make one line break.
    const bool carriageReturn = Peek() == '\r';
    ++position_;
    ++line_;
    if (carriageReturn && !AtEnd() && Peek() == '\n') ++position_;
}

// Past either limit the bytes are dropped and the field is marked as cut, but its characters are
// still counted, so `characters` tells the full length.
void Reader::Keep(SourceField& field, char c) {
    if (StartsCharacter(c)) ++field.characters;
    if (field.text.size() < MostFieldBytes && rowBytes_ < MostRowBytes) {
        field.text += c;
        ++rowBytes_;
    } else {
        field.cut = true;
    }
}

void Reader::Fail(int line, int column, std::string message) {
    error_ = SyntaxError{line, column, std::move(message)};
}

bool Reader::Next(SourceRow& row) {
    if (!started_) {
        started_ = true;
        if (!AtEnd() && length_ >= ByteOrderMark.size() &&
            std::string_view(buffer_.data(), ByteOrderMark.size()) == ByteOrderMark)
            position_ += ByteOrderMark.size();
    }
    // A line break at the very end of the file starts no further row, while an empty line between
    // others gives a row with one empty field.
    if (error_ || AtEnd()) return false;
    row.line = line_;
    row.fields.clear();
    row.fieldCount = 0;
    rowBytes_ = 0;
    while (true) {
        const int column = static_cast<int>(row.fieldCount) + 1;
        SourceField field;
        field.line = line_;
        // After a comma at the end of the file ReadPlain returns an empty field at once, so `a,`
        // has two fields.
        const bool read =
            !AtEnd() && Peek() == '"' ? ReadQuoted(field, column) : ReadPlain(field, column);
        if (!read) return false;
        ++row.fieldCount;
        // Fields past the limit are still parsed and counted, so `fieldCount` can be larger than
        // `fields.size()`.
        if (row.fields.size() < MostRowFields) row.fields.push_back(std::move(field));
        if (AtEnd() || AtLineBreak()) break;
        ++position_;  // the comma
    }
    if (!AtEnd()) SkipLineBreak();
    // A failed read looks like the end of the file to the loop above, so the row may be cut short
    // and is not given out.
    return !readFailed_;
}

bool Reader::ReadPlain(SourceField& field, int column) {
    while (!AtEnd()) {
        const char c = Peek();
        if (c == ',' || c == '\n' || c == '\r') break;
        // A field that begins with a quote goes to ReadQuoted, so a quote met here always comes
        // too late.
        if (c == '"') {
            Fail(line_, column, "a quote inside a field that does not start with one");
            return false;
        }
        Keep(field, c);
        ++position_;
    }
    return true;
}

bool Reader::ReadQuoted(SourceField& field, int column) {
    // Line breaks inside the quotes move `line_` on; the message for an unclosed field needs the
    // line where it began.
    const int startLine = line_;
    ++position_;  // the opening quote
    while (true) {
        if (AtEnd()) {
            Fail(startLine, column, "the quoted field that starts here is never closed");
            return false;
        }
        const char c = Peek();
        if (c == '"') {
            ++position_;
            // Of a doubled quote the first is stepped over and the second kept below: `"a""b"`
            // gives a"b. A single one closes the field.
            if (AtEnd() || Peek() != '"') break;
        } else if (c == '\n' || c == '\r') {
            // Each kind of line break is kept as one LF. SkipLineBreak has already moved past it,
            // hence no further step.
            SkipLineBreak();
            Keep(field, '\n');
            continue;
        }
        Keep(field, c);
        ++position_;
    }
    // Next steps over one byte after a field as the comma, so nothing else may follow the closing
    // quote.
    if (!AtEnd() && Peek() != ',' && !AtLineBreak()) {
        Fail(line_, column, "text after the closing quote of a field");
        return false;
    }
    return true;
}

Document Parse(std::string_view text) {
    Document document;
    Reader reader(TextSource(text));
    SourceRow row;
    while (reader.Next(row)) document.rows.push_back(row);
    // Rows read before a syntax error stay in the document beside it.
    document.error = reader.Error();
    return document;
}

}  // namespace mkdb::csv
