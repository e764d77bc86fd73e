// A reader of comma-separated values as RFC 4180 has them: quoted fields holding commas, quotes
// and line breaks, CR LF or LF line ends, and a UTF-8 byte-order mark tolerated at the start.
// It reads row by row from a source of bytes, keeping one row and one buffer, never the file.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mkdb/source_rows.h"

namespace mkdb::csv {

// Where the text stops being CSV: the line, the field's number in its row (from 1) and why.
struct SyntaxError {
    int line = 0;
    int column = 0;
    std::string message;
};

class Reader {
  public:
    explicit Reader(ByteSource source);

    // The next row into `row`; false at the end, at a syntax error or after a read error. A
    // line break at the very end ends the last row and starts no new one; a lone CR counts
    // as a line break too.
    bool Next(SourceRow& row);
    const std::optional<SyntaxError>& Error() const { return error_; }
    bool ReadFailed() const { return readFailed_; }
    // Bytes taken from the source so far.
    std::uint64_t BytesRead() const { return bytesRead_; }

  private:
    bool Fill();
    bool AtEnd();
    char Peek() const { return buffer_[position_]; }
    bool AtLineBreak();
    void SkipLineBreak();
    void Keep(SourceField& field, char c);
    bool ReadPlain(SourceField& field, int column);
    bool ReadQuoted(SourceField& field, int column);
    void Fail(int line, int column, std::string message);

    ByteSource source_;
    std::vector<char> buffer_;
    std::size_t position_ = 0;
    std::size_t length_ = 0;
    bool ended_ = false;
    bool readFailed_ = false;
    bool started_ = false;
    std::uint64_t bytesRead_ = 0;
    int line_ = 1;
    std::size_t rowBytes_ = 0;
    std::optional<SyntaxError> error_;
};

struct Document {
    std::vector<SourceRow> rows;  // every complete row before any syntax error
    std::optional<SyntaxError> error;
};

// All the rows of `text` at once (for small texts).
Document Parse(std::string_view text);

}  // namespace mkdb::csv
