// Fuzz target: the database builder's CSV reader and the listings taken from its rows. Errors
// are reported, never crashes; a home taken from a CSV file fits the home record.
#include <cstddef>
#include <cstdint>

#include "mkdb/csv_listings.h"
#include "mkdb/csv_reader.h"
#include "support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzzsupport::AsText(data, size);
    const mkdb::csv::Document document = mkdb::csv::Parse(text);
    int lastLine = 0;
    for (const mkdb::SourceRow& row : document.rows) {
        fuzzsupport::Require(row.line > lastLine, "rows start on increasing lines");
        fuzzsupport::Require(!row.fields.empty(), "a row has a field");
        lastLine = row.line;
    }
    if (document.error) {
        fuzzsupport::Require(document.error->line >= lastLine, "the error follows the rows");
    }
    const mkdb::CsvListings listings = mkdb::ReadCsvListings("FUZZ.CSV", text);
    fuzzsupport::Require(listings.homes.size() <= static_cast<std::size_t>(mkdb::MostHomes),
                         "no more homes than a database holds");
    for (const std::string& error : listings.errors) {
        // Past the most errors shown, one last line says how many more there were.
        fuzzsupport::Require(error.starts_with("FUZZ.CSV") || error.starts_with("... and "),
                             "errors name the file");
        for (char c : error) {
            const auto byte = static_cast<unsigned char>(c);
            fuzzsupport::Require(byte >= 0x20 && byte != 0x7F, "errors carry no control byte");
        }
    }
    return 0;
}
