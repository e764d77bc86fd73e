// Tests of the CSV reader: quoting, line ends and the byte-order mark, the line each field
// starts on, and where malformed text is reported.
#include "mkdb/csv_reader.h"

#include <gtest/gtest.h>

namespace mkdb::csv {
namespace {

// Keeps the field texts alone, so expected rows can be written as nested literals; a row is added
// even before its fields are looked at.
std::vector<std::vector<std::string>> Texts(const Document& document) {
    std::vector<std::vector<std::string>> rows;
    for (const SourceRow& row : document.rows) {
        rows.emplace_back();
        for (const SourceField& field : row.fields) rows.back().push_back(field.text);
    }
    return rows;
}

TEST(CsvReaderTest, SplitsFieldsAsRfc4180Has) {
    using Rows = std::vector<std::vector<std::string>>;
    // The last row needs no line end, and a lone CR ends a row as LF and CRLF do. A CRLF inside
    // quotes comes back as a plain LF, a blank line is a row with one empty field, spaces are
    // kept, and empty text has no rows at all.
    const struct {
        std::string_view text;
        Rows rows;
    } cases[] = {
        {"a,b\nc,d\n", {{"a", "b"}, {"c", "d"}}},
        {"a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
        {"a,b\rc,d", {{"a", "b"}, {"c", "d"}}},
        {"a,b\nc,d", {{"a", "b"}, {"c", "d"}}},
        {"\xEF\xBB\xBFprice,area\n", {{"price", "area"}}},
        {"\"x, y\",\"say \"\"hi\"\"\"\n", {{"x, y", "say \"hi\""}}},
        {"\"two\nlines\",\"cr\r\nlf\"\n", {{"two\nlines", "cr\nlf"}}},
        {",,\n", {{"", "", ""}}},
        {"a,\"\"\n", {{"a", ""}}},
        {"a\n\nb\n", {{"a"}, {""}, {"b"}}},
        {"Caf\xC3\xA9, x \n", {{"Caf\xC3\xA9", " x "}}},
        {"", {}},
    };
    for (const auto& c : cases) {
        const Document document = Parse(c.text);
        EXPECT_FALSE(document.error) << c.text;
        EXPECT_EQ(Texts(document), c.rows) << c.text;
    }
}

TEST(CsvReaderTest, FieldsKnowTheLineTheyStartOn) {
    const Document document = Parse("h1,h2\r\n\"one\r\ntwo\",x\r\nlast,\"a\nb\"\r\n");
    ASSERT_EQ(document.rows.size(), 3u);
    EXPECT_EQ(document.rows[1].line, 2);
    EXPECT_EQ(document.rows[1].fields[0].line, 2);
    EXPECT_EQ(document.rows[1].fields[1].line, 3);
    EXPECT_EQ(document.rows[2].line, 4);
    EXPECT_EQ(document.rows[2].fields[1].line, 4);
}

TEST(CsvReaderTest, MalformedTextIsReportedWhereItIs) {
    const struct {
        std::string_view text;
        int line;
        int column;
        std::string_view message;
        std::size_t rowsBefore;
    } cases[] = {
        {"a,b\nc,d\"e\n", 2, 2, "a quote inside a field that does not start with one", 1},
        {"a,b\n\"c\"d,e\n", 2, 1, "text after the closing quote of a field", 1},
        {"a,b\nc,\"d\n\ne\n", 2, 2, "the quoted field that starts here is never closed", 1},
        {"a,\"b\nc\" d\n", 2, 2, "text after the closing quote of a field", 0},
    };
    for (const auto& c : cases) {
        const Document document = Parse(c.text);
        // Stops the test here when there is no error, since the lines below read through it.
        ASSERT_TRUE(document.error) << c.text;
        EXPECT_EQ(document.error->line, c.line) << c.text;
        EXPECT_EQ(document.error->column, c.column) << c.text;
        EXPECT_EQ(document.error->message, c.message) << c.text;
        EXPECT_EQ(document.rows.size(), c.rowsBefore) << c.text;
    }
}

}  // namespace
}  // namespace mkdb::csv
