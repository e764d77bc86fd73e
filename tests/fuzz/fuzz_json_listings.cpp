// Fuzz target: the database builder's reader of listing feeds' JSON, in a file and as a feed's
// pages, and the check of one page as it arrives. Errors are reported, never crashes; a home
// taken from a record fits the home record.
#include <cstddef>
#include <cstdint>

#include "support.h"

#ifdef KESTROVA_FEEDS
#include "mkdb/column_map.h"
#include "mkdb/json_listings.h"

namespace {

void RequirePlainText(const std::string& text) {
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        fuzzsupport::Require(byte >= 0x20 && byte != 0x7F, "messages carry no control byte");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzzsupport::AsText(data, size);
    static const mkdb::ColumnMap map = mkdb::ResoColumnMap();
    mkdb::ReadOptions options;
    options.map = &map;
    for (const mkdb::SourceOrigin origin : {mkdb::SourceOrigin::File, mkdb::SourceOrigin::Feed}) {
        std::size_t homes = 0;
        const mkdb::ListingReport report = mkdb::ReadJsonListings(
            {"FUZZ.JSON", mkdb::TextSource(text), origin},
            [&](mkdb::ListingHome&& home) {
                ++homes;
                for (const std::string& field : home.fields) RequirePlainText(field);
            },
            options);
        fuzzsupport::Require(homes <= static_cast<std::size_t>(mkdb::MostHomes),
                             "no more homes than a database holds");
        fuzzsupport::Require(report.homes >= static_cast<int>(homes), "homes sent were read");
        for (const std::string& error : report.errors) RequirePlainText(error);
    }
    const mkdb::JsonPageCheck check = mkdb::CheckJsonPage(text);
    fuzzsupport::Require(check.records >= 0, "a page has no fewer than no records");
    if (check.problem) RequirePlainText(check.problem->text);
    return 0;
}
#else
// Built without listing feeds: nothing to read.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }
#endif
