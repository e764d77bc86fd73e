// Homes from CSV, and the ways into the rules every source's rows go through (listing_row_rules.h):
// a CSV file read row by row, other sources' rows one at a time, one row read back for a check.
#include "mkdb/csv_listings.h"

#include <memory>
#include <optional>

#include "mkdb/csv_reader.h"
#include "mkdb/index_columns.h"
#include "mkdb/listing_row_rules.h"

namespace mkdb {

using listing_rules::ListingRowRules;

std::vector<std::string_view> CsvColumnNames() {
    std::vector<std::string_view> names;
    for (const database::FieldLayout& layout : database::HomeFieldLayouts)
        names.push_back(layout.name);
    for (const IndexColumn& column : IndexColumns) {
        // A name that both records have is already in the list from the home record, so it is not
        // added again.
        if (!FindHomeField(column.name)) names.push_back(column.name);
    }
    return names;
}

// The reader of ListingRowReader, with what it refers to.
struct ListingRowReader::Parts {
    // The order of the members matters: `reader` is built from `sink` and `options`, so they come
    // before it and are destroyed after it. The sink captures `this`, so a Parts must stay at one
    // address, which the unique_ptr sees to.
    ReadOptions options;
    std::optional<ListingHome> home;
    HomeSink sink{[this](ListingHome&& read) { home = std::move(read); }};
    ListingRowRules reader{"", sink, options};
};

ListingRowReader::ListingRowReader() : parts_(std::make_unique<Parts>()) {
    // The columns are bound once here, so Read takes data rows straight away, with no header row.
    parts_->reader.BindOwnColumns();
}

// Defined here, where Parts is complete, because unique_ptr needs the whole type to delete it.
ListingRowReader::~ListingRowReader() = default;

const ListingHome* ListingRowReader::Read(const SourceRow& row,
                                          std::vector<FieldProblem>& problems) {
    // Cleared first, so that a row giving no home returns null and not the home of the row before.
    // ReadRow fills it again through the sink.
    parts_->home.reset();
    parts_->reader.ReadRow(row, problems);
    return parts_->home ? &*parts_->home : nullptr;
}

ListingReport ReadCsvListings(const ListingSource& source, const HomeSink& sink,
                              const ReadOptions& options) {
    csv::Reader reader(source.bytes);
    return ListingRowRules(source.name, sink, options).Read(reader);
}

// The header only declares this type, which keeps the row rules out of it. The inherited
// constructors let make_unique pass the arguments straight on.
struct ListingRows::Reader : ListingRowRules {
    using ListingRowRules::ListingRowRules;
};

ListingRows::ListingRows(std::string_view fileName, const HomeSink& sink,
                         const ReadOptions& options, RowPlace place)
    : reader_(std::make_unique<Reader>(fileName, sink, options)) {
    // Set before the first Header or Row call, so that messages about those rows can already use
    // it.
    reader_->place = std::move(place);
}

ListingRows::~ListingRows() = default;

bool ListingRows::Header(const SourceRow& row) { return reader_->Header(row); }

bool ListingRows::Row(const SourceRow& row) { return reader_->TakeRow(row); }

void ListingRows::SourceError(const std::string& message) { reader_->SourceError(message); }

ListingReport ListingRows::Finish() { return reader_->Finish(); }

CsvListings ReadCsvListings(std::string_view fileName, std::string_view text,
                            const ReadOptions& options) {
    CsvListings listings;
    // The sink collects the homes while rows are read; the report's lists are moved over
    // afterwards. Homes may therefore be present beside errors.
    ListingReport report = ReadCsvListings(
        {fileName, TextSource(text)},
        [&](ListingHome&& home) { listings.homes.push_back(std::move(home)); }, options);
    listings.errors = std::move(report.errors);
    listings.warnings = std::move(report.warnings);
    listings.summary = std::move(report.summary);
    return listings;
}

}  // namespace mkdb
