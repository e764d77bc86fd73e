// kestrova-mkdb sample and samples: databases of made-up homes, the same files for the same
// options (PORTLAND, METRO and OREGON with defaults of their own).
#include <algorithm>
#include <charconv>
#include <optional>

#include "criteria/choice_tables.h"
#include "mkdb/command.h"
#include "mkdb/csv_listings.h"
#include "mkdb/database_options.h"
#include "mkdb/destination.h"
#include "mkdb/mkdb_commands.h"
#include "mkdb/plain_numbers.h"
#include "mkdb/sample_listings.h"
#include "platform/system/ascii_text.h"

namespace mkdb {

namespace fs = std::filesystem;

namespace {

// The areas used when the name is not a built-in sample and --areas is absent. They are taken by
// position, so reordering SampleDatabases changes this default.
constexpr std::string_view AllAreas = SampleDatabases[2].areas;

const SampleDatabase* FindSample(std::string_view name) {
    const auto found =
        std::find_if(SampleDatabases.begin(), SampleDatabases.end(),
                     [&](const SampleDatabase& sample) { return sample.name == name; });
    // Points into SampleDatabases itself; null means the name has no defaults to fall back on.
    return found == SampleDatabases.end() ? nullptr : &*found;
}

// "12345" or "0x3039".
std::optional<std::uint64_t> ParseSeed(std::string_view text) {
    int base = 10;
    // std::from_chars does not accept a 0x prefix, even in base 16, so it is taken off here.
    if (text.starts_with("0x") || text.starts_with("0X")) {
        text.remove_prefix(2);
        base = 16;
    }
    std::uint64_t seed = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, seed, base);
    // The whole text must be a number: "12a" stops before its end, "0x" leaves nothing to read,
    // and a value beyond 64 bits comes back as an error.
    if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
    return seed;
}

// "141,142" as the sample maker lists areas ("141|142"); empty when a label is not an area.
std::string ParseAreas(std::string_view text) {
    std::string areas;
    while (true) {
        const std::string_view label = text.substr(0, text.find(','));
        // One label that fails this test rejects the whole list, so a partly good list is never
        // used in part.
        if (criteria::AreaChoices.FindEntry(label) < 2) return {};
        areas += (areas.empty() ? "" : "|") + std::string(label);
        // With no comma left the label is the whole remaining text, which ends the loop before
        // remove_prefix could go past the end. For "141,142" the first pass drops four characters
        // and the second returns "141|142".
        if (label.size() == text.size()) return areas;
        text.remove_prefix(label.size() + 1);
    }
}

// The options of `sample` with the defaults of a built-in sample database filled in.
struct SampleRequest {
    std::string name;
    long long homes = 0;
    std::uint64_t seed = 0;
    std::string areas;
    ListingHeader header;
};

platform::MaybeProblem SampleNumbers(const Arguments& arguments, const SampleDatabase* known,
                                     SampleRequest& request) {
    using platform::BadData;
    const std::optional<std::string> homes = arguments.Value("--homes");
    const std::optional<std::string> seed = arguments.Value("--seed");
    // Past this check a null `known` means both options were given, which is what lets the
    // fallbacks below read known->homes and known->seed.
    if (!known && (!homes || !seed))
        return BadData(
            "--homes and --seed are required for a database other than PORTLAND, METRO and "
            "OREGON");
    const std::optional<long long> count = homes ? ParseWholeNumber(*homes) : known->homes;
    // The range is settled here, before Sample narrows the count to an int.
    if (!count || *count < 1 || *count > MostHomes)
        return BadData("--homes must be a whole number from 1 to " + std::to_string(MostHomes));
    const std::optional<std::uint64_t> seedValue = seed ? ParseSeed(*seed) : known->seed;
    if (!seedValue)
        return BadData("--seed must be a whole number (decimal, or hexadecimal after 0x)");
    request.homes = *count;
    request.seed = *seedValue;
    return std::nullopt;
}

// Runs after SampleNumbers, because the default description quotes request.homes.
platform::MaybeProblem SampleTexts(const Arguments& arguments, const SampleDatabase* known,
                                   SampleRequest& request) {
    const std::optional<std::string> areas = arguments.Value("--areas");
    // An absent --areas takes a default, while a bad one makes ParseAreas return an empty text and
    // is refused below.
    request.areas = areas ? ParseAreas(*areas) : std::string(known ? known->areas : AllAreas);
    if (request.areas.empty())
        return platform::BadData(
            "--areas must list area labels separated by commas, such as 141,142");
    platform::MaybeProblem problem;
    // Defaults go into a copy as if they had been typed, so HeaderTexts handles typed and default
    // texts the same way.
    Arguments withDefaults = arguments;
    if (!arguments.Value("--description")) {
        withDefaults.values.emplace_back(
            "--description", known
                                 ? std::string(known->description)
                                 : "Sample listings, " + std::to_string(request.homes) + " homes");
    }
    // A database that is not built in gets no default here; HeaderTexts sees that the option is
    // absent.
    if (!arguments.Value("--requested-by") && known)
        withDefaults.values.emplace_back("--requested-by", std::string(known->requesterName));
    // HeaderTexts reports a bad text through `problem`, so the header counts only if that is still
    // empty on return.
    request.header = HeaderTexts(withDefaults, problem);
    return problem;
}
}  // namespace

int Sample(const Arguments& arguments, Io& io) {
    SampleRequest request;
    // Upper case comes before both the name check and the lookup, so "portland" finds the defaults
    // of PORTLAND.
    request.name = platform::ascii_text::UpperAscii(arguments.Value("--name").value_or(""));
    if (!IsDatabaseName(request.name))
        return UsageError(io, "--name must be one to eight letters or digits");
    const SampleDatabase* known = FindSample(request.name);
    platform::MaybeProblem problem = SampleNumbers(arguments, known, request);
    // Stops at the first problem, and all options are settled before the destination is opened.
    if (!problem) problem = SampleTexts(arguments, known, request);
    if (problem) return UsageError(io, problem->text);

    const fs::path directory = arguments.Value("--out").value_or(".");
    DatabaseWriter writer;
    if (const platform::MaybeProblem opened =
            OpenForWriting(io, directory, request.name, arguments.force, writer))
        return DataError(io, opened->text);
    // The two texts stay blank because request.header already carries the header; MakeSampleHomes
    // reads the homes, the seed and the areas.
    const SampleDatabase sample{request.name, static_cast<int>(request.homes), "", "", request.seed,
                                request.areas};
    return WriteDatabase(io, writer, directory, request.name, request.header,
                         MakeSampleHomes(sample));
}

// Needs at least one positional argument, because front() of an empty list is undefined.
int Samples(const Arguments& arguments, Io& io) {
    const fs::path directory = arguments.positionals.front();
    std::error_code error;
    fs::create_directories(directory, error);
    // A directory that already exists is not an error here.
    if (error)
        return DataError(io, "cannot make directory " + Shown(directory) + ": " + error.message());
    DatabaseWriter writer;
    // Every name goes through OpenForWriting before the first database is written, so a problem
    // with the last name ends the command before any homes are made.
    for (const SampleDatabase& sample : SampleDatabases) {
        const std::string name(sample.name);
        if (const platform::MaybeProblem opened =
                OpenForWriting(io, directory, name, arguments.force, writer))
            return DataError(io, opened->text);
    }
    for (const SampleDatabase& sample : SampleDatabases) {
        const int status = WriteDatabase(io, writer, directory, std::string(sample.name),
                                         SampleHeader(sample), MakeSampleHomes(sample));
        // The first failure ends the run with its status; databases finished before it are not
        // removed here.
        if (status != ExitSuccess) return status;
    }
    return ExitSuccess;
}

}  // namespace mkdb
