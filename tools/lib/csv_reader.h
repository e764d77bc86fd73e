// A reader of comma-separated values as RFC 4180 has them: quoted fields holding commas, quotes
// and line breaks, CR LF or LF line ends, and a UTF-8 byte-order mark tolerated at the start.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tools::csv {

struct Field {
    std::string text;  // without its quotes, doubled quotes made single
    int line = 0;      // the line the field starts on, from 1
};

struct Row {
    int line = 0;  // the line the row starts on
    std::vector<Field> fields;
};

// Where the text stops being CSV: the line, the field's number in its row (from 1) and why.
struct SyntaxError {
    int line = 0;
    int column = 0;
    std::string message;
};

struct Document {
    std::vector<Row> rows;  // every complete row before any syntax error
    std::optional<SyntaxError> error;
};

// Splits `text` into rows of fields. A line break at the very end ends the last row and starts
// no new one; a lone CR counts as a line break too.
Document Parse(std::string_view text);

}  // namespace tools::csv
