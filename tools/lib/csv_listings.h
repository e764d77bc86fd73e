// Homes from a spreadsheet saved as CSV: the columns it may name, how each value reaches the
// home record and the index record, and the errors that stop a database from being made.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "database/listing_files.h"
#include "listing_writer.h"

namespace tools {

// Record 1 of each file is not a home, and record numbers are signed 16-bit.
inline constexpr int MostHomes = database::HighestRecordNumber - 1;

struct CsvListings {
    std::vector<ListingHome> homes;
    // One line per problem, each naming the file, line and column; the homes are not to be
    // written when there is any.
    std::vector<std::string> errors;
    // Values stored other than given, for the operator to see (characters the PC character set
    // lacks, stored as "?"); they do not stop the build.
    std::vector<std::string> warnings;
};

// The column names a header row may use, in the order the manual lists them: every shown field
// of the home record, then the ones that only reach the index record.
std::vector<std::string_view> CsvColumnNames();

// Reads the homes of `text`, the contents of the CSV file `fileName` (named in the errors).
CsvListings ReadCsvListings(std::string_view fileName, std::string_view text);

// Whether `text` is well-formed UTF-8.
bool IsUtf8(std::string_view text);

}  // namespace tools
