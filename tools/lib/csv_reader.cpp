// The CSV reader: one pass over the text, field by field, counting lines as it goes.
#include "csv_reader.h"

namespace tools::csv {

namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

class Parser {
  public:
    explicit Parser(std::string_view text) : text_(text) {
        // Left in place, the mark would become part of the first field, and a quoted first field
        // would be taken for a plain one with a quote inside.
        if (text_.starts_with(ByteOrderMark)) text_.remove_prefix(ByteOrderMark.size());
    }

    Document Run() {
        while (!AtEnd() && !document_.error) ReadRow();
        return std::move(document_);
    }

  private:
    bool AtEnd() const { return position_ >= text_.size(); }
    // Must not be called at the end of the text; callers test AtEnd first.
    char Peek() const { return text_[position_]; }
    bool AtLineBreak() const { return !AtEnd() && (Peek() == '\n' || Peek() == '\r'); }

    // Steps over one line break (CR LF, LF or CR), counting the line.
    void SkipLineBreak() {
        if (Peek() == '\r' && position_ + 1 < text_.size() && text_[position_ + 1] == '\n')
            ++position_;
        ++position_;
        ++line_;
    }

    void Fail(int column, std::string message) {
        document_.error = SyntaxError{errorLine_, column, std::move(message)};
    }

    void ReadRow() {
        Row row{line_, {}};
        while (true) {
            // Noted before reading, because a quoted field may run over several lines and move
            // line_ on.
            errorLine_ = line_;
            const int column = static_cast<int>(row.fields.size()) + 1;
            Field field{{}, line_};
            const bool read = !AtEnd() && Peek() == '"' ? ReadQuoted(field.text, column)
                                                        : ReadPlain(field.text, column);
            // The row is dropped unfinished, and the error that was set ends the loop in Run.
            if (!read) return;
            row.fields.push_back(std::move(field));
            if (AtEnd() || AtLineBreak()) break;
            // The next pass reads a field even if nothing follows, so "a,b," gives three fields,
            // the last one empty.
            ++position_;  // the comma
        }
        if (!AtEnd()) SkipLineBreak();
        document_.rows.push_back(std::move(row));
    }

    bool ReadPlain(std::string& text, int column) {
        while (!AtEnd() && Peek() != ',' && !AtLineBreak()) {
            if (Peek() == '"') {
                Fail(column, "a quote inside a field that does not start with one");
                return false;
            }
            text += text_[position_++];
        }
        return true;
    }

    bool ReadQuoted(std::string& text, int column) {
        ++position_;  // the opening quote
        while (true) {
            if (AtEnd()) {
                Fail(column, "the quoted field that starts here is never closed");
                return false;
            }
            if (Peek() == '"') {
                ++position_;
                // A second quote directly after the first is data and is added below: "a""b" in
                // quotes becomes a"b. Anything else means that the field has closed.
                if (AtEnd() || Peek() != '"') break;
            } else if (AtLineBreak()) {
                // CR LF, CR and LF inside quotes are all stored as a single LF, and the line count
                // stays right.
                SkipLineBreak();
                text += '\n';
                continue;
            }
            text += text_[position_++];
        }
        if (!AtEnd() && Peek() != ',' && !AtLineBreak()) {
            // The fault lies where the field ends, which may be lines below its start.
            errorLine_ = line_;
            Fail(column, "text after the closing quote of a field");
            return false;
        }
        return true;
    }

    std::string_view text_;
    std::size_t position_ = 0;
    int line_ = 1;
    int errorLine_ = 1;  // where the field being read starts
    Document document_;
};

}  // namespace

Document Parse(std::string_view text) { return Parser(text).Run(); }

}  // namespace tools::csv
