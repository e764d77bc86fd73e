// The parts of build and fetch that need listing feeds: a feed's JSON read into a database,
// and the pages of a listing service fetched into a scratch file and read the same way.
#include "mkdb/feed_commands.h"

#include <filesystem>
#include <optional>
#include <vector>

#include "mkdb/column_map.h"
#include "mkdb/database_options.h"
#include "mkdb/destination.h"
#include "mkdb/feed_fetch.h"
#include "mkdb/json_listings.h"
#include "mkdb/mkdb_commands.h"
#include "mkdb/plain_numbers.h"
#include "mkdb/progress_line.h"
#include "mkdb/shown_text.h"

namespace mkdb {

namespace fs = std::filesystem;

namespace {

// Builds from the JSON of `file` (`size` bytes), read from its start.
int BuildFromJsonFile(Io& io, const Arguments& arguments, const std::string& name,
                      const ListingHeader& header, const ReadOptions& options,
                      const std::string& fileName, const platform::safe_files::File& file,
                      std::int64_t size, SourceOrigin origin) {
    // The source only points at `file`, so the caller's file has to stay open until
    // BuildFromSource returns.
    SourceToRead source;
    source.read = ReadJsonListings;
    source.name = fileName;
    source.origin = origin;
    source.file = &file;
    source.size = size;
    // Origin picks the message for an empty source: a feed may be empty because --filter matched
    // nothing, while a file is named so the user can look into it.
    source.noHomes = origin == SourceOrigin::Feed
                         ? "the feed has no homes (none matched --filter?); nothing written"
                         : ShownText(fileName) + ": no records in it; nothing written";
    return BuildFromSource(io, arguments, {name, header}, options, source);
}

// The token options: a token file, or all three of the client-credentials grant, or none.
platform::MaybeProblem TakeCredentials(const Arguments& arguments, FeedRequest& request,
                                       bool& usage) {
    using platform::BadData;
    // Four separate options are read before any is judged, so a bad mix is reported before a
    // secret file is opened.
    const std::optional<std::string> tokenFile = arguments.Value("--token-file");
    const std::optional<std::string> id = arguments.Value("--client-id");
    const std::optional<std::string> secretFile = arguments.Value("--client-secret-file");
    const std::optional<std::string> tokenUrl = arguments.Value("--token-url");
    // Set before the checks so that each early return below counts as a command-line mistake;
    // FetchListings turns it into UsageError.
    usage = true;
    // One of the three is enough to mean the grant was intended. With --client-id alone, `grant`
    // is true and the all-three check below refuses it.
    const bool grant = id || secretFile || tokenUrl;
    if (tokenFile && grant)
        return BadData(
            "--token-file, or --client-id, --client-secret-file and --token-url: not both");
    if (grant && !(id && secretFile && tokenUrl))
        return BadData("--client-id, --client-secret-file and --token-url go together");
    if (tokenUrl && !IsHttpsAddress(*tokenUrl))
        return BadData("--token-url must be an https:// address");
    // From here a problem comes from reading a file, so the caller reports it through DataError.
    usage = false;
    // A token file fills request.token and leaves request.tokenUrl untouched; the fetch takes a
    // non-empty tokenUrl as the sign to ask for a token.
    if (tokenFile) return ReadSecretFile(*tokenFile, request.token);
    if (!grant) return std::nullopt;
    request.clientId = *id;
    request.tokenUrl = *tokenUrl;
    return ReadSecretFile(*secretFile, request.clientSecret);
}

// The longest --max-time: a day.
constexpr long long MostFetchSeconds = 86400;

}  // namespace

int BuildFromJson(Io& io, const Arguments& arguments, const std::string& name,
                  const ListingHeader& header, const ReadOptions& options,
                  const std::string& fileName, platform::safe_files::OpenedFile& file) {
    return BuildFromJsonFile(io, arguments, name, header, options, fileName, file.file, file.size,
                             SourceOrigin::File);
}

int FetchListings(Io& io, const Arguments& arguments, const std::string& name,
                  const ListingHeader& header, const std::string& address) {
    FeedRequest request;
    request.url = address;
    // Without --filter only active listings are asked for. A --filter given as an empty text stays
    // empty, and FirstPageUrl then adds no $filter.
    request.filter = arguments.Value("--filter").value_or("StandardStatus eq 'Active'");
    request.caFile = arguments.Value("--ca-file").value_or("");
    if (const std::optional<std::string> seconds = arguments.Value("--max-time")) {
        const std::optional<long long> value = ParseWholeNumber(*seconds);
        // The whole range is checked while the value is still a long long, so the cast to int
        // below cannot cut it: 0 and 86401 are refused, 1 and 86400 pass.
        if (!value || *value < 1 || *value > MostFetchSeconds)
            return UsageError(io, "--max-time must be a whole number of seconds from 1 to " +
                                      std::to_string(MostFetchSeconds));
        request.maxSeconds = static_cast<int>(*value);
    }
    bool usage = false;
    if (const platform::MaybeProblem problem = TakeCredentials(arguments, request, usage)) {
        return usage ? UsageError(io, problem->text)
                     : DataError(io, problem->text + "; nothing fetched");
    }

    // The rules are read before any request, because their column map decides which fields the
    // service is asked for.
    SourceRules rules;
    if (const int status = ReadSourceRules(io, arguments, SourceKind::Service, rules);
        status != ExitSuccess)
        return status;
    request.select = ColumnMapHeaders(rules.map);

    // Refused now rather than after a long fetch; the lock is not held while fetching, so
    // callers keep opening the old pair meanwhile.
    const fs::path directory = arguments.Value("--out").value_or(".");
    platform::MaybeProblem scratchProblem;
    // Declared outside the block below so that the scratch file outlives the writer and stays open
    // for both the fetch and the build.
    platform::safe_files::File scratch;
    {
        DatabaseWriter writer;
        platform::MaybeProblem opened =
            OpenForWriting(io, directory, name, arguments.force, writer);
        platform::safe_files::Directory scratchDirectory =
            platform::safe_files::Directory::Open(directory.string(), scratchProblem);
        // The scratch file is made only when the database can be written, so an earlier problem in
        // `opened` is not replaced by a later one.
        if (!opened && scratchDirectory.IsOpen())
            scratch = scratchDirectory.CreateScratch(scratchProblem);
        // Reached with either the directory or the scratch file not open; both calls report into
        // scratchProblem. Its kind is kept and only the text is reworded to name the directory.
        if (!opened && !scratch.IsOpen()) {
            opened = scratchProblem;
            opened->text = "cannot write into " + Shown(directory) + ": " + scratchProblem->text;
        }
        if (opened) return DataError(io, opened->text);
    }

    FeedResult fetched;
    {
        // This scope ends before the outcome is reported, so the progress line is gone by the time
        // an error message or the build writes anything.
        ProgressLine progress(io.err, io.progress, "fetching " + name);
        // The first callback is given pages before records, and UpdatePages takes them the other
        // way round.
        fetched = FetchFeed(
            request, scratch,
            [&](long long pages, long long records) { progress.UpdatePages(records, pages); },
            [&](long long page, int seconds, long status) {
                // The progress line is cleared first so that the notice does not run on from it.
                progress.Clear();
                io.err << Program << ": page " << page << ": the service answered HTTP " << status
                       << "; trying again in " << seconds << (seconds == 1 ? " second" : " seconds")
                       << "\n";
            });
    }
    if (fetched.problem) return DataError(io, fetched.problem->text + "; nothing written");
    // fetched.bytes counts the newline after each page too, so it matches what was written to the
    // scratch file.
    return BuildFromJsonFile(io, arguments, name, header, rules.options, "the feed", scratch,
                             fetched.bytes, SourceOrigin::Feed);
}

}  // namespace mkdb
