// Fuzz target: a column map and a CSV file read through it. The input is the map's text, a line
// "---", then the CSV's. Mistakes are reported with the map's or the file's name, never a
// crash; no message carries a control byte; no more homes than a database holds.
#include <cstddef>
#include <cstdint>

#include "mkdb/column_map.h"
#include "mkdb/csv_listings.h"
#include "support.h"

namespace {

bool HasControlByte(std::string_view text) {
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzzsupport::AsText(data, size);
    const std::size_t split = input.find("\n---\n");
    const std::string_view mapText = input.substr(0, split);
    const std::string_view csv = split == std::string_view::npos ? "" : input.substr(split + 5);
    std::vector<std::string> errors;
    const mkdb::ColumnMap map = mkdb::ParseColumnMap("FUZZ.MAP", mapText, errors);
    const mkdb::AreaTable areas = mkdb::ParseAreaTable("FUZZ.TXT", mapText, errors);
    for (const std::string& error : errors) {
        fuzzsupport::Require(error.starts_with("FUZZ.MAP") || error.starts_with("FUZZ.TXT"),
                             "map errors name the map");
        fuzzsupport::Require(!HasControlByte(error), "map errors carry no control byte");
    }
    for (const mkdb::ColumnMap* used : {&map, static_cast<const mkdb::ColumnMap*>(nullptr)}) {
        mkdb::ColumnMap reso = mkdb::ResoColumnMap();
        const mkdb::ReadOptions options{used ? used : &reso, &areas};
        const mkdb::CsvListings listings = mkdb::ReadCsvListings("FUZZ.CSV", csv, options);
        fuzzsupport::Require(listings.homes.size() <= static_cast<std::size_t>(mkdb::MostHomes),
                             "no more homes than a database holds");
        for (const auto* lines : {&listings.errors, &listings.warnings, &listings.summary}) {
            for (const std::string& line : *lines) {
                fuzzsupport::Require(!HasControlByte(line), "messages carry no control byte");
            }
        }
    }
    return 0;
}
