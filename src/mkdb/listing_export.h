// A listing database written back as a CSV file in the builder's own column names (UTF-8,
// RFC 4180), so that building that file gives the same pair again; every record the CSV cannot
// carry exactly is reported.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/listing_files.h"
#include "mkdb/csv_listings.h"
#include "mkdb/csv_reader.h"
#include "mkdb/listing_writer.h"

namespace mkdb {

// The header row.
std::string ExportHeaderRow();

// Whether text fields that a spreadsheet would run as formulas are written with the guard (a
// leading apostrophe, which `build` takes off again) or exactly as stored.
enum class FormulaGuard { On, Off };

// Writes homes as CSV rows and tells what building each row would not give back exactly. The
// columns are bound to their fields once; the check hands the row's fields to the builder's own
// reader as the CSV reader would give them back, so the row is never parsed again.
class HomeExporter {
  public:
    explicit HomeExporter(FormulaGuard guard = FormulaGuard::On);
    ~HomeExporter();
    HomeExporter(const HomeExporter&) = delete;
    HomeExporter& operator=(const HomeExporter&) = delete;

    // Appends the CSV row of one home to `out`: the shown fields as the viewers show them
    // (trailing blanks, and the leading blanks of numbers, left out), the codes as their labels,
    // the lot-size class as the largest lot area in it. A field holding a number is never
    // guarded.
    void AppendRow(const database::HomeRecord& home, const database::IndexRecord& index,
                   std::string& out);

    // What building the row last appended gives back that differs from its home, one text per
    // difference (none when it comes back exactly; bytes outside the shown fields are not
    // compared).
    std::vector<std::string> Differences(const database::HomeRecord& home,
                                         const database::IndexRecord& index);

  private:
    FormulaGuard guard_;
    SourceRow fields_;  // the last row's fields as the CSV reader gives them back
    ListingRowReader reader_;
};

// The header record's texts in UTF-8, as `build` takes them.
struct ExportedHeader {
    std::string description;
    std::string requestedBy;
};
ExportedHeader ExportHeader(const database::HomeRecord& header);

// A code page 437 text in UTF-8.
std::string FromCodePage437(std::string_view text);

}  // namespace mkdb
