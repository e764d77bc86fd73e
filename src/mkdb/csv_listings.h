// Homes from a spreadsheet saved as CSV: the columns it may name, how each value reaches the
// home record and the index record, and the errors that stop a database from being made.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/listing_files.h"
#include "mkdb/cell_texts.h"
#include "mkdb/listing_source.h"
#include "mkdb/listing_writer.h"
#include "mkdb/source_rows.h"

namespace mkdb {

// A CSV file read whole, its homes kept (for small texts).
struct CsvListings {
    std::vector<ListingHome> homes;
    // One line per problem, each naming the file, line and column; the homes are not to be
    // written when there is any.
    std::vector<std::string> errors;
    // Values stored other than given, for the operator to see (characters the PC character set
    // lacks, stored as "?"); they do not stop the build.
    std::vector<std::string> warnings;
    std::vector<std::string> summary;  // as ListingReport's
};

// The column names a header row may use, in the order the manual lists them: every shown field
// of the home record, then the ones that only reach the index record.
std::vector<std::string_view> CsvColumnNames();

// The CSV format's reader (a ListingReader): the header row, then a home of each row.
ListingReport ReadCsvListings(const ListingSource& source, const HomeSink& sink,
                              const ReadOptions& options = {});
// The same for a whole text at once, keeping the homes.
CsvListings ReadCsvListings(std::string_view fileName, std::string_view text,
                            const ReadOptions& options = {});

// Names a place in rows that are not lines of a CSV file (a record of a listing feed): `line`
// as the rows carry it, and the column's name (empty for the whole row).
using RowPlace = std::function<std::string(int line, std::string_view column)>;

// The same rules for rows that come from elsewhere (a listing feed's records, laid out under
// one header row of the names a column map uses), given one at a time.
class ListingRows {
  public:
    ListingRows(std::string_view fileName, const HomeSink& sink, const ReadOptions& options,
                RowPlace place);
    ~ListingRows();
    ListingRows(const ListingRows&) = delete;
    ListingRows& operator=(const ListingRows&) = delete;

    // The header row first: false when no rows can be read under it.
    bool Header(const SourceRow& row);
    // Each row after it: false once no more are taken (past the most homes).
    bool Row(const SourceRow& row);
    // Where the source stops being readable, and why (the whole message).
    void SourceError(const std::string& message);
    ListingReport Finish();

  private:
    struct Reader;
    std::unique_ptr<Reader> reader_;
};

// Why a row's field was refused, in parts: the column's name as messages show it (empty when
// the place is no column of the header), the place in full as ReadCsvListings words it, and why.
struct FieldProblem {
    std::string field;
    std::string where;
    std::string reason;
};

// Rows of field texts under the builder's own column names (in CsvColumnNames' order), each
// read as ReadCsvListings reads a row of such a file after its header row, for telling what a
// row would give back without writing it out and parsing it again.
class ListingRowReader {
  public:
    ListingRowReader();
    ~ListingRowReader();
    ListingRowReader(const ListingRowReader&) = delete;
    ListingRowReader& operator=(const ListingRowReader&) = delete;

    // The home `row` (its fields as the CSV reader gives them, on line 2 of a file named "")
    // gives, kept until the next call: none for a blank row, or when there are problems, which
    // go to `problems`.
    const ListingHome* Read(const SourceRow& row, std::vector<FieldProblem>& problems);

  private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace mkdb
