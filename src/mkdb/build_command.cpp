// kestrova-mkdb build: a database from a CSV file of homes (the builder's own columns, or a
// spreadsheet's own through a column map) or from a listing feed's JSON saved to a file.
#include <array>
#include <optional>

#include "mkdb/command.h"
#include "mkdb/csv_listings.h"
#include "mkdb/database_options.h"
#include "mkdb/destination.h"
#include "mkdb/feed_commands.h"
#include "mkdb/json_listings.h"
#include "mkdb/mkdb_commands.h"
#include "mkdb/shown_text.h"
#include "platform/system/safe_files.h"

namespace mkdb {

namespace {

// A CSV file larger than this is refused before it is read: 32,766 homes of every field at
// its widest, quoted, take well under a tenth of it.
constexpr std::int64_t MostCsvBytes = 512LL * 1024 * 1024;

}  // namespace

int Build(const Arguments& arguments, Io& io) {
    std::string name;
    platform::MaybeProblem problem = TakeNameAndDescription(arguments, name);
    if (problem) return UsageError(io, problem->text);
    const ListingHeader header = HeaderTexts(arguments, problem);
    if (problem) return UsageError(io, problem->text);

    const std::string& csvName = arguments.positionals.front();
    platform::safe_files::OpenedFile csv = platform::safe_files::OpenForReading(csvName);
    if (csv.problem)
        return DataError(io, "cannot read " + ShownText(csvName) + ": " + csv.problem->text +
                                 "; nothing written");
    if (csv.size > MostCsvBytes) {
        return DataError(io, ShownText(csvName) + " is larger than 512 MiB, more than any " +
                                 "database of 32,766 homes needs; nothing written");
    }

    SourceRules rules;
    if (const int status = ReadSourceRules(io, arguments, SourceKind::File, rules);
        status != ExitSuccess)
        return status;
    const ReadOptions& options = rules.options;

    const std::string& fileName = csvName;
    std::array<char, 64> start{};
    const std::int64_t startBytes = csv.file.ReadAt(0, start);
    if (LooksLikeJson(
            std::string_view(start.data(), std::size_t(std::max<std::int64_t>(0, startBytes))))) {
        if (!options.map)
            return UsageError(io, ShownText(fileName) +
                                      " is JSON: a feed is read through --columns reso or a map");
        return BuildFromJson(io, arguments, name, header, options, fileName, csv);
    }
    SourceToRead source;
    source.read = ReadCsvListings;
    source.name = fileName;
    source.file = &csv.file;
    source.size = csv.size;
    source.noHomes =
        ShownText(fileName) + " line 2: no homes after the header row; nothing written";
    return BuildFromSource(io, arguments, {name, header}, options, source);
}

}  // namespace mkdb
