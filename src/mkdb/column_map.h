// The files that bind a spreadsheet's own columns to the builder's: a column map (`field =
// header` lines, `--columns MAP`, or the built-in map of the listing-exchange standard's names)
// and an areas file (`city or ZIP = area label` lines, `--areas FILE`).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mkdb {

// Which part of a field a line feeds: the whole field, or for baths the full or half baths,
// for lotArea the lot's area in acres.
enum class FieldPart { Whole, Full, Half, Acres };

struct MapLine {
    std::string field;  // a column name of the builder's own, or "notes" (all four notes lines)
    FieldPart part = FieldPart::Whole;
    std::vector<std::string> headers;  // one or more headers of the spreadsheet, in order
    int line = 0;                      // in the map file
};

struct ColumnMap {
    std::string fileName;  // named in messages
    std::vector<MapLine> lines;
    // The built-in map leaves out what a spreadsheet does not have; a map of one's own must
    // name only headers the spreadsheet has.
    bool headersOptional = false;
};

// Reads a map file's text; problems go to `errors`, each naming the file and line.
ColumnMap ParseColumnMap(std::string_view fileName, std::string_view text,
                         std::vector<std::string>& errors);

// The headers a column map reads, each once, in the order of the map: the header row a record
// of a feed is laid out under, and the names a fetch asks the service for.
std::vector<std::string> ColumnMapHeaders(const ColumnMap& map);

// The text of the built-in map for the listing-exchange standard's names (`--columns reso`).
std::string_view ResoMapText();
ColumnMap ResoColumnMap();

// Whether `field` (with `part`) is one a map may name, and whether it takes several headers.
bool IsMappableField(std::string_view field, FieldPart part);
bool TakesSeveralHeaders(std::string_view field);

// City or ZIP code -> area label, keys compared without regard to letter case.
struct AreaTable {
    std::string fileName;
    std::map<std::string, std::string> labels;  // key in lower case
    std::optional<std::string> Find(std::string_view key) const;
};

AreaTable ParseAreaTable(std::string_view fileName, std::string_view text,
                         std::vector<std::string>& errors);

}  // namespace mkdb
