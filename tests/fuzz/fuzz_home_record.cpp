// Fuzz target: home and header records as the home file holds them. The input is a whole home
// file (any length: records cut short, missing or extra bytes); every record is read from the
// open database and composed into its short-list line and both long-view pages.
#include <cstddef>
#include <cstdint>

#include "database/listing_files.h"
#include "support.h"
#include "viewer/long_view_pages.h"
#include "viewer/short_list.h"

namespace {

constexpr std::size_t MostRecords = 8;  // a few records show every kind of cut

void ComposeRecord(const database::HomeRecord& record, int number) {
    for (int field = 0; field < database::HomeFieldCount; ++field) {
        const auto text = record.Field(static_cast<database::HomeField>(field));
        fuzzsupport::Require(
            text.size() == static_cast<std::size_t>(database::HomeFieldLayouts[field].width),
            "a field is as wide as its layout");
    }
    const std::string line = viewer::ShortListLine(number, record);
    fuzzsupport::Require(line.size() == 78, "a short-list line has 78 characters");
    const viewer::LongViewPages pages = viewer::BuildLongViewPages(record);
    for (int page = 1; page <= 2; ++page) {
        for (const std::string& text : pages[page].lines) (void)text.size();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::EnterScratchDirectory();
    const std::string_view bytes = fuzzsupport::AsText(data, size);
    if (bytes.size() > MostRecords * database::HomeRecordLength) return 0;
    fuzzsupport::WriteFile("FUZZ.HMS", bytes);
    fuzzsupport::WriteFile("FUZZ.DAT", std::string(database::IndexRecordLength * 2, '\0'));

    const database::HeaderRecord header = database::ReadHeaderRecord("FUZZ.HMS", true);
    fuzzsupport::Require(header.homesCount.size() == 5, "the homes count has 5 characters");
    fuzzsupport::Require(header.databaseDescription.size() == 72, "the description has 72");
    fuzzsupport::Require(header.requesterName.size() == 20, "the requester name has 20");

    if (!database::OpenListingFiles("FUZZ.HMS")) return 0;
    const int records = static_cast<int>(size / database::HomeRecordLength) + 2;
    for (int number = 1; number <= records; ++number) {
        database::HomeRecord record;
        const bool present = database::ReadHomeRecord(number, record);
        const bool whole = static_cast<std::size_t>(number) * database::HomeRecordLength <= size;
        fuzzsupport::Require(present == whole, "a record is present exactly when it is whole");
        ComposeRecord(record, number);
    }
    database::CloseListingFiles();
    return 0;
}
