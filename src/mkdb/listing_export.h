// A listing database written back as a CSV file in the builder's own column names (UTF-8,
// RFC 4180), so that building that file gives the same pair again; every record the CSV cannot
// carry exactly is reported.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/listing_files.h"
#include "mkdb/listing_writer.h"

namespace tools {

// The header row.
std::string ExportHeaderRow();

// Whether text fields that a spreadsheet would run as formulas are written with the guard (a
// leading apostrophe, which `build` takes off again) or exactly as stored.
enum class FormulaGuard { On, Off };

// The CSV row of one home: the shown fields as the viewers show them (trailing blanks, and the
// leading blanks of numbers, left out), the codes as their labels, the lot-size class as the
// largest lot area in it. A field holding a number is never guarded.
std::string ExportRow(const database::HomeRecord& home, const database::IndexRecord& index,
                      FormulaGuard guard = FormulaGuard::On);

// What building `row` gives back that differs from the record, one text per difference (empty
// when the record comes back exactly; bytes outside the shown fields are not compared).
std::vector<std::string> ExportDifferences(const std::string& row, const database::HomeRecord& home,
                                           const database::IndexRecord& index);

// The header record's texts in UTF-8, as `build` takes them.
struct ExportedHeader {
    std::string description;
    std::string requestedBy;
};
ExportedHeader ExportHeader(const database::HomeRecord& header);

// A code page 437 text in UTF-8.
std::string FromCodePage437(std::string_view text);

}  // namespace tools
