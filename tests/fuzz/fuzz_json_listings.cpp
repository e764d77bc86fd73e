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
    static const tools::ColumnMap map = tools::ResoColumnMap();
    tools::ReadOptions options;
    options.map = &map;
    for (const tools::JsonOrigin origin : {tools::JsonOrigin::File, tools::JsonOrigin::Feed}) {
        std::size_t homes = 0;
        const tools::CsvReport report = tools::ReadJsonListings(
            "FUZZ.JSON", tools::csv::TextSource(text),
            [&](tools::ListingHome&& home) {
                ++homes;
                for (const std::string& field : home.fields) RequirePlainText(field);
            },
            options, origin);
        fuzzsupport::Require(homes <= static_cast<std::size_t>(tools::MostHomes),
                             "no more homes than a database holds");
        fuzzsupport::Require(report.homes >= static_cast<int>(homes), "homes sent were read");
        for (const std::string& error : report.errors) RequirePlainText(error);
    }
    const tools::JsonPageCheck check = tools::CheckJsonPage(text);
    fuzzsupport::Require(check.records >= 0, "a page has no fewer than no records");
    RequirePlainText(check.problem);
    return 0;
}
#else
// Built without listing feeds: nothing to read.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }
#endif
