// kestrova-mkdb's command lines: parsing the options of each command, then building, sampling
// or checking. Every way of writing goes through the one listing writer.
#include "mkdb/mkdb_commands.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <ostream>
#include <thread>
#include <vector>

#include "criteria/choice_tables.h"
#include "info/site_texts.h"
#include "mkdb/column_map.h"
#include "mkdb/csv_listings.h"
#include "mkdb/csv_reader.h"
#include "mkdb/database_check.h"
#include "mkdb/database_writer.h"
#ifdef KESTROVA_FEEDS
#include "mkdb/feed_fetch.h"
#endif
#include "mkdb/json_listings.h"
#include "mkdb/listing_export.h"
#include "mkdb/listing_writer.h"
#include "mkdb/plain_numbers.h"
#include "mkdb/progress_line.h"
#include "mkdb/sample_listings.h"
#include "mkdb/shown_text.h"
#include "platform/system/ascii_text.h"
#include "platform/system/options.h"
#include "platform/system/safe_files.h"
#include "version.h"

namespace mkdb {

using platform::ascii_text::LowerAscii;
using platform::ascii_text::UpperAscii;

namespace fs = std::filesystem;

namespace {

constexpr std::string_view Program = "kestrova-mkdb";
constexpr int MostLockWaitSeconds = 24 * 60 * 60;
constexpr std::string_view AllAreas = SampleDatabases[2].areas;

struct Io {
    std::ostream& out;
    std::ostream& err;
    bool progress = false;                         // standard error is a terminal
    int lockWaitSeconds = DefaultLockWaitSeconds;  // --wait
};

// A command line taken apart: the words that are not options, and each option's value.
struct Arguments {
    std::vector<std::string> positionals;
    std::vector<std::pair<std::string, std::string>> values;
    bool force = false;
    bool raw = false;
    bool summary = false;
    bool help = false;

    std::optional<std::string> Value(std::string_view option) const {
        for (const auto& [name, value] : values) {
            if (name == option) return value;
        }
        return std::nullopt;
    }
};

// The commands an option belongs to, one bit each.
enum CommandBits : unsigned {
    ForBuild = 1,
    ForSample = 2,
    ForSamples = 4,
    ForCheck = 8,
    ForExport = 16,
    ForFetch = 32,
    ForEvery = 63,
};

// One row per option of any command: its spelling and the commands that take it.
struct MkdbOption {
    std::string_view longName;
    char shortName;
    platform::options::Argument argument;
    unsigned commands;
};

using platform::options::Argument;

constexpr std::array<MkdbOption, 23> MkdbOptions{{
    {"name", 0, Argument::Required, ForBuild | ForSample | ForFetch},
    {"description", 0, Argument::Required, ForBuild | ForSample | ForFetch},
    {"requested-by", 0, Argument::Required, ForBuild | ForSample | ForFetch},
    {"out", 0, Argument::Required, ForBuild | ForSample | ForExport | ForFetch},
    {"homes", 0, Argument::Required, ForSample},
    {"seed", 0, Argument::Required, ForSample},
    {"areas", 0, Argument::Required, ForSample | ForBuild | ForFetch},
    {"columns", 0, Argument::Required, ForBuild | ForFetch},
    {"dir", 0, Argument::Required, ForCheck | ForExport},
    {"url", 0, Argument::Required, ForFetch},
    {"url-file", 0, Argument::Required, ForFetch},
    {"token-file", 0, Argument::Required, ForFetch},
    {"client-id", 0, Argument::Required, ForFetch},
    {"client-secret-file", 0, Argument::Required, ForFetch},
    {"token-url", 0, Argument::Required, ForFetch},
    {"filter", 0, Argument::Required, ForFetch},
    {"ca-file", 0, Argument::Required, ForFetch},
    {"max-time", 0, Argument::Required, ForFetch},
    {"wait", 0, Argument::Required, ForBuild | ForSample | ForSamples | ForFetch},
    {"force", 0, Argument::None, ForBuild | ForSample | ForSamples | ForExport | ForFetch},
    {"raw", 0, Argument::None, ForExport},
    {"summary", 0, Argument::None, ForCheck},
    {"help", 'h', Argument::None, ForEvery},
}};

struct Command {
    std::string_view name;
    std::size_t positionals;  // exactly this many
    unsigned bit;             // its options are the rows of MkdbOptions with this bit
    int (*run)(const Arguments&, Io&);
};

constexpr std::string_view BuildUsage =
    "kestrova-mkdb build LISTINGS.csv|FEED.json --name NAME --description TEXT\n"
    "                    [--requested-by TEXT] [--columns MAP|reso] [--areas FILE] [--out DIR]\n"
    "                    [--wait SECONDS] [--force]";
constexpr std::string_view FetchUsage =
    "kestrova-mkdb fetch --url URL|--url-file FILE --name NAME --description TEXT\n"
    "                    [--token-file FILE | --client-id ID --client-secret-file FILE\n"
    "                    --token-url URL] [--filter ODATA] [--ca-file FILE] [--columns MAP|reso]\n"
    "                    [--areas FILE] [--requested-by TEXT] [--max-time SECONDS] [--out DIR]\n"
    "                    [--wait SECONDS] [--force]";
constexpr std::string_view SampleUsage =
    "kestrova-mkdb sample --name NAME [--homes N] [--seed S] [--areas LABEL,...]\n"
    "                     [--description TEXT] [--requested-by TEXT] [--out DIR]\n"
    "                     [--wait SECONDS] [--force]";
constexpr std::string_view SamplesUsage = "kestrova-mkdb samples DIR [--wait SECONDS] [--force]";
constexpr std::string_view CheckUsage = "kestrova-mkdb check NAME [--dir DIR] [--summary]";
constexpr std::string_view ExportUsage =
    "kestrova-mkdb export NAME [--dir DIR] [--out FILE] [--force] [--raw]";

int Build(const Arguments& arguments, Io& io);
int Sample(const Arguments& arguments, Io& io);
int Samples(const Arguments& arguments, Io& io);
int Check(const Arguments& arguments, Io& io);
int Export(const Arguments& arguments, Io& io);
int Fetch(const Arguments& arguments, Io& io);

constexpr std::array<Command, 6> Commands{{
    {"build", 1, ForBuild, Build},
    {"fetch", 0, ForFetch, Fetch},
    {"sample", 0, ForSample, Sample},
    {"samples", 1, ForSamples, Samples},
    {"check", 1, ForCheck, Check},
    {"export", 1, ForExport, Export},
}};

// ----------------------------------------------------------------------------------------------
// Help and usage

// The column names, indented and wrapped to lines of at most 88 characters.
std::string WrappedColumnNames() {
    constexpr std::string_view Indent = "        ";
    std::string text;
    std::string line(Indent);
    for (std::string_view name : CsvColumnNames()) {
        if (line.size() > Indent.size() && line.size() + 1 + name.size() > 88) {
            text += line + "\n";
            line = Indent;
        }
        line += (line.size() > Indent.size() ? " " : "") + std::string(name);
    }
    return text + line + "\n";
}

void PrintHelp(std::ostream& out) {
    out << "kestrova-mkdb: makes and checks Kestrova listing databases (NAME.HMS and NAME.DAT).\n\n"
        << BuildUsage << "\n"
        << "    Makes database NAME from a CSV file with a header row and one row per home.\n"
           "    Columns, in any order (price and area are required):\n"
        << WrappedColumnNames()
        << "    --columns MAP reads the file's own headers through a column map (field = header\n"
           "    lines); --columns reso through the built-in map of the RESO Data Dictionary's\n"
           "    names. --areas FILE turns cities and ZIP codes into areas (city = label lines).\n"
           "    A JSON file (OData pages of records, one after another, or JSON Lines) is read\n"
           "    through --columns reso or a map of its own. On a terminal a long build shows a\n"
           "    progress line.\n\n"
        << FetchUsage << "\n"
        << "    Makes database NAME from every page of a RESO Web API resource (the Property\n"
           "    records at URL, an https:// address): the fields the map reads, --filter (by\n"
           "    default StandardStatus eq 'Active'), page after page, with a bearer token from\n"
           "    --token-file or from --token-url for a client id and secret. Certificates are\n"
           "    always checked (--ca-file names the authorities to trust instead of the\n"
           "    system's); a token or secret file must be readable by its owner only. The old\n"
           "    database stays as it was unless every page came and was read. --url-file FILE\n"
           "    reads the address from the first line of FILE (- standard input), where a\n"
           "    command line would show a user and password in it to every user. The whole\n"
           "    fetch, waits included, ends after --max-time SECONDS (default 1800); a page\n"
           "    that stalls (no byte for 120 s, or less than 4 KiB in 30 s) ends it too.\n\n"
        << SampleUsage << "\n"
        << "    Writes a database of N made-up homes; the same options give the same files.\n"
           "    PORTLAND, METRO and OREGON have their own defaults; other names need --homes\n"
           "    and --seed.\n\n"
        << SamplesUsage << "\n"
        << "    Writes the sample databases PORTLAND, METRO and OREGON into DIR.\n\n"
        << CheckUsage << "\n"
        << "    Reports whatever in database NAME the program would show or search oddly.\n"
           "    --summary prints only homes=N, description=TEXT and requested-by=TEXT lines,\n"
           "    for a program to read, without reading the homes.\n\n"
        << ExportUsage << "\n"
        << "    Writes database NAME as a CSV file in the columns above (to standard output\n"
           "    without --out); building that file gives the same database again. --out\n"
           "    replaces only a regular file (with --force), never a link or a device. A text\n"
           "    beginning with = + - @, a tab or a carriage return gets a leading apostrophe,\n"
           "    so that a spreadsheet does not run it as a formula (build takes it off again);\n"
           "    --raw writes every field exactly as stored.\n\n"
        << "NAME is one to eight letters or digits; the files are named in capitals. An\n"
           "existing database is replaced only with --force. DIR defaults to the current\n"
           "directory. One builder writes into a directory at a time; another waits for it\n"
           "for at most --wait SECONDS (60 unless given; 0 does not wait), then gives up.\n"
           "check and export wait for nobody. Exit status: 0 done, 1 a data error (nothing\n"
           "written), 2 bad usage.\n"
           "kestrova-mkdb --version shows the version.\n";
}

int UsageError(Io& io, std::string_view problem) {
    io.err << platform::options::CommandLineErrorText(Program, problem);
    return ExitUsageError;
}

int DataError(Io& io, std::string_view problem) {
    io.err << Program << ": " << problem << "\n";
    return ExitDataError;
}

// ----------------------------------------------------------------------------------------------
// Taking the command line apart

// The parser's table for `command`: the rows of MkdbOptions it takes, known by row number.
std::vector<platform::options::OptionRow> OptionTable(const Command& command) {
    std::vector<platform::options::OptionRow> table;
    for (std::size_t row = 0; row < MkdbOptions.size(); ++row) {
        const MkdbOption& option = MkdbOptions[row];
        if (option.commands & command.bit)
            table.push_back(
                {option.longName, option.shortName, option.argument, static_cast<int>(row)});
    }
    return table;
}

std::string TakeApart(const Command& command, const std::vector<std::string>& words,
                      Arguments& arguments) {
    const platform::options::CommandLine line =
        platform::options::ParseCommandLine(OptionTable(command), words);
    if (!line.error.empty()) return line.error;
    for (const platform::options::ParsedOption& option : line.options) {
        const MkdbOption& row = MkdbOptions[static_cast<std::size_t>(option.id)];
        const std::string name = "--" + std::string(row.longName);
        if (row.longName == "help") {
            arguments.help = true;
        } else if (row.longName == "force") {
            arguments.force = true;
        } else if (row.longName == "raw") {
            arguments.raw = true;
        } else if (row.longName == "summary") {
            arguments.summary = true;
        } else if (arguments.Value(name)) {
            return name + " is given twice";
        } else {
            arguments.values.emplace_back(name, option.value);
        }
    }
    arguments.positionals = line.operands;
    if (!arguments.help && arguments.positionals.size() != command.positionals) {
        return command.positionals == 0
                   ? "unexpected " + ShownText(arguments.positionals.front())
                   : std::string(command.name) + " takes " + std::to_string(command.positionals) +
                         " argument besides its options";
    }
    return {};
}

// ----------------------------------------------------------------------------------------------
// Names, directories and texts

std::string Shown(const fs::path& path) { return ShownText(path.lexically_normal().string()); }

// The wait for the builders' lock of `directory`, said as it begins.
LockWait LockWaitOf(Io& io, const fs::path& directory) {
    const int seconds = io.lockWaitSeconds;
    return {
        seconds, [&io, directory, seconds](const platform::safe_files::LockHolder& holder) {
            if (seconds == 0) return;
            const std::string upTo = "; waiting up to " + std::to_string(seconds) +
                                     (seconds == 1 ? " second" : " seconds");
            io.err << Program << ": " << HolderText(holder)
                   << (holder.known && holder.exclusive
                           ? " is writing into " + Shown(directory) + upTo + " for it to finish"
                           : " holds the lock of " + Shown(directory) + upTo + " for it to let go")
                   << "\n";
        }};
}

// The directory a database goes into, locked for this run, with whatever an earlier run left
// half done there finished or undone.
std::string OpenDestination(Io& io, const fs::path& directory, const std::string& name,
                            DatabaseWriter& writer) {
    const std::string problem = writer.Open(directory.string(), LockWaitOf(io, directory));
    if (problem == "no such file" || problem == "not a directory")
        return "no directory " + Shown(directory) + "; nothing written";
    if (!problem.empty()) return "cannot write into " + Shown(directory) + ": " + problem;
    for (const std::string& done : writer.Recover(name)) io.err << Program << ": " << done << "\n";
    return {};
}

// The problem with writing database `name` now that its directory is open, or empty.
std::string WriteProblem(const DatabaseWriter& writer, const std::string& name, bool force) {
    const PairNames names = writer.Names(name);
    if (!names.existing.empty() && !force) {
        return ShownText(names.existing.front()) +
               " already exists; add --force to replace it (nothing written)";
    }
    return {};
}

// The option's text as the header record holds it (code page 437), checked against the width
// of its field; empty problem when it fits.
std::string HeaderText(const Arguments& arguments, std::string_view option,
                       const database::FieldLayout& layout, std::string& problem) {
    const std::string text = info::ToCodePage437(arguments.Value(option).value_or(""));
    if (text.size() > static_cast<std::size_t>(layout.width)) {
        problem = std::string(option) + ": text of " + std::to_string(text.size()) +
                  " characters is longer than the field's " + std::to_string(layout.width);
    }
    return text;
}

std::string Written(const fs::path& directory, const std::string& name, const PairNames& names,
                    int homes) {
    return name + ": " + std::to_string(homes) + (homes == 1 ? " home" : " homes") +
           " written to " + Shown(directory / names.home) + " and " +
           Shown(directory / names.index) + "\n";
}

// Writes `homes` as database `name` through `writer`, whose directory is open.
int WriteDatabase(Io& io, DatabaseWriter& writer, const fs::path& directory,
                  const std::string& name, const ListingHeader& header,
                  const std::vector<ListingHome>& homes) {
    std::string problem = writer.Start(name);
    for (std::size_t i = 0; problem.empty() && i < homes.size(); ++i) {
        if (!writer.Add(homes[i])) problem = "cannot write the new files";
    }
    if (problem.empty()) problem = writer.Finish(header);
    if (!problem.empty()) return DataError(io, problem + "; nothing written");
    io.out << Written(directory, name, writer.Names(name), writer.HomesAdded());
    return ExitSuccess;
}

// ----------------------------------------------------------------------------------------------
// build

// A column map or an areas file: a regular file of at most a mebibyte.
std::string ReadSmallFile(const std::string& path, std::string& text) {
    platform::safe_files::OpenedFile opened = platform::safe_files::OpenForReading(path);
    if (!opened.problem.empty())
        return "cannot read " + ShownText(path) + ": " + opened.problem + "; nothing written";
    if (opened.size > 1024 * 1024)
        return ShownText(path) + " is larger than 1 MiB; nothing written";
    text.assign(static_cast<std::size_t>(opened.size), '\0');
    if (opened.file.ReadAt(0, text) != opened.size)
        return "cannot read " + ShownText(path) + "; nothing written";
    return {};
}

// A CSV file larger than this is refused before it is read: 32,766 homes of every field at
// its widest, quoted, take well under a tenth of it.
constexpr std::int64_t MostCsvBytes = 512LL * 1024 * 1024;

// Reads homes with `read` straight into a new pair for database `name` (in --out), put in place
// of the old one only when nothing was refused.
int WriteHomes(Io& io, const Arguments& arguments, const std::string& name,
               const ListingHeader& header, const std::function<CsvReport(const HomeSink&)>& read) {
    const fs::path directory = arguments.Value("--out").value_or(".");
    DatabaseWriter writer;
    std::string problem = OpenDestination(io, directory, name, writer);
    if (problem.empty()) problem = WriteProblem(writer, name, arguments.force);
    if (problem.empty()) problem = writer.Start(name);
    if (!problem.empty()) return DataError(io, problem);

    bool writeFailed = false;
    const CsvReport report = read([&](ListingHome&& home) {
        if (!writeFailed && !writer.Add(home)) writeFailed = true;
    });
    for (const std::string& warning : report.warnings) io.err << warning << "\n";
    for (const std::string& line : report.summary) io.err << line << "\n";
    for (const std::string& error : report.errors) io.err << error << "\n";
    if (!report.errors.empty()) return DataError(io, "nothing written");
    problem = writeFailed ? std::string("cannot write the new files") : writer.Finish(header);
    if (!problem.empty()) return DataError(io, problem + "; nothing written");
    io.out << Written(directory, name, writer.Names(name), writer.HomesAdded());
    return ExitSuccess;
}

#ifdef KESTROVA_FEEDS
// Builds from the JSON of `file` (`size` bytes), read from its start.
int BuildFromJsonFile(Io& io, const Arguments& arguments, const std::string& name,
                      const ListingHeader& header, const ReadOptions& options,
                      const std::string& fileName, const platform::safe_files::File& file,
                      std::int64_t size, JsonOrigin origin) {
    return WriteHomes(io, arguments, name, header, [&](const HomeSink& sink) {
        std::int64_t offset = 0;
        const csv::ByteSource source = [&](std::span<char> buffer) {
            const std::int64_t got = file.ReadAt(offset, buffer);
            if (got > 0) offset += got;
            return got;
        };
        ProgressLine progress(io.err, io.progress, "building " + name);
        const std::string ofText = origin == JsonOrigin::Feed ? "the pages" : ShownText(fileName);
        long long homes = 0;
        CsvReport report = ReadJsonListings(
            fileName, source,
            [&](ListingHome&& home) {
                sink(std::move(home));
                progress.UpdateShare(++homes, size > 0 ? double(offset) / double(size) : 1, ofText);
            },
            options, origin);
        if (report.errors.empty() && report.homes == 0)
            report.errors.push_back(origin == JsonOrigin::Feed
                                        ? "the feed has no homes (none matched --filter?); "
                                          "nothing written"
                                        : ShownText(fileName) +
                                              ": no records in it; nothing written");
        return report;
    });
}
#endif

int BuildFromJson(Io& io, const Arguments& arguments, const std::string& name,
                  const ListingHeader& header, const ReadOptions& options,
                  const std::string& fileName, platform::safe_files::OpenedFile& file) {
#ifdef KESTROVA_FEEDS
    return BuildFromJsonFile(io, arguments, name, header, options, fileName, file.file, file.size,
                             JsonOrigin::File);
#else
    (void)arguments, (void)name, (void)header, (void)options, (void)file;
    return DataError(io, ShownText(fileName) + " is JSON, and this kestrova-mkdb was built " +
                             "without listing feeds (RapidJSON and libcurl); nothing written");
#endif
}

int Build(const Arguments& arguments, Io& io) {
    const std::string name = UpperAscii(arguments.Value("--name").value_or(""));
    if (!IsDatabaseName(name))
        return UsageError(io, "--name must be one to eight letters or digits");
    if (!arguments.Value("--description")) return UsageError(io, "--description is required");
    std::string problem;
    ListingHeader header;
    header.databaseDescription =
        HeaderText(arguments, "--description", database::DatabaseDescriptionLayout, problem);
    header.requesterName =
        HeaderText(arguments, "--requested-by", database::RequesterNameLayout, problem);
    if (!problem.empty()) return UsageError(io, problem);

    const std::string& csvName = arguments.positionals.front();
    platform::safe_files::OpenedFile csv = platform::safe_files::OpenForReading(csvName);
    if (!csv.problem.empty())
        return DataError(
            io, "cannot read " + ShownText(csvName) + ": " + csv.problem + "; nothing written");
    if (csv.size > MostCsvBytes) {
        return DataError(io, ShownText(csvName) + " is larger than 512 MiB, more than any " +
                                 "database of 32,766 homes needs; nothing written");
    }

    ColumnMap map;
    AreaTable areas;
    ReadOptions options;
    std::vector<std::string> fileErrors;
    if (const std::optional<std::string> columns = arguments.Value("--columns")) {
        if (*columns == "reso") {
            map = ResoColumnMap();
        } else {
            std::string text;
            problem = ReadSmallFile(*columns, text);
            if (!problem.empty()) return DataError(io, problem);
            map = ParseColumnMap(*columns, text, fileErrors);
        }
        options.map = &map;
    }
    if (const std::optional<std::string> areasFile = arguments.Value("--areas")) {
        std::string text;
        problem = ReadSmallFile(*areasFile, text);
        if (!problem.empty()) return DataError(io, problem);
        areas = ParseAreaTable(*areasFile, text, fileErrors);
        options.areas = &areas;
    }
    for (const std::string& error : fileErrors) io.err << error << "\n";
    if (!fileErrors.empty()) return DataError(io, "nothing written");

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
    return WriteHomes(io, arguments, name, header, [&](const HomeSink& sink) {
        csv::Reader reader([&](std::span<char> buffer) { return csv.file.Read(buffer); });
        ProgressLine progress(io.err, io.progress, "building " + name);
        const std::string ofText = ShownText(fileName);
        long long homes = 0;
        CsvReport report = ReadCsvListings(
            fileName, reader,
            [&](ListingHome&& home) {
                sink(std::move(home));
                progress.UpdateShare(
                    ++homes, csv.size > 0 ? double(reader.BytesRead()) / double(csv.size) : 1,
                    ofText);
            },
            options);
        if (report.errors.empty() && report.homes == 0)
            report.errors.push_back(ShownText(fileName) +
                                    " line 2: no homes after the header row; nothing written");
        return report;
    });
}

// ----------------------------------------------------------------------------------------------
// fetch

// Whether `text` starts with `scheme` ("https://"), in any letter case.
bool HasScheme(std::string_view text, std::string_view scheme) {
    return LowerAscii(text.substr(0, scheme.size())) == scheme;
}

// The longest address --url-file takes.
constexpr std::size_t MostAddressBytes = 8192;

// The feed's address: --url URL, or the first line of --url-file FILE (- standard input);
// `usage` tells a wrong command line from a file that cannot be read.
std::string TakeAddress(const Arguments& arguments, std::string& address, bool& usage) {
    const std::optional<std::string> url = arguments.Value("--url");
    const std::optional<std::string> file = arguments.Value("--url-file");
    usage = true;
    if (url && file) return "--url or --url-file: not both";
    if (!url && !file) return "--url is required";
    if (url) {
        address = *url;
    } else {
        std::string text;
        if (*file == "-") {
            char c = 0;
            while (text.size() <= MostAddressBytes && std::cin.get(c) && c != '\n') text += c;
        } else if (std::string problem = ReadSmallFile(*file, text); !problem.empty()) {
            usage = false;
            return problem;
        }
        text = text.substr(0, text.find('\n'));
        const std::size_t first = text.find_first_not_of(" \t\r");
        const std::size_t last = text.find_last_not_of(" \t\r");
        address = first == std::string::npos ? "" : text.substr(first, last - first + 1);
        if (address.empty()) {
            usage = false;
            return (*file == "-" ? std::string("standard input") : ShownText(*file)) +
                   " holds no address (--url-file); nothing written";
        }
    }
    if (!HasScheme(address, "https://"))
        return "--url must be an https:// address: listings are fetched only over HTTPS, the "
               "certificate checked";
    usage = false;
    return {};
}

#ifdef KESTROVA_FEEDS
// The token options: a token file, or all three of the client-credentials grant, or none.
std::string TakeCredentials(const Arguments& arguments, FeedRequest& request, bool& usage) {
    const std::optional<std::string> tokenFile = arguments.Value("--token-file");
    const std::optional<std::string> id = arguments.Value("--client-id");
    const std::optional<std::string> secretFile = arguments.Value("--client-secret-file");
    const std::optional<std::string> tokenUrl = arguments.Value("--token-url");
    usage = true;
    const bool grant = id || secretFile || tokenUrl;
    if (tokenFile && grant)
        return "--token-file, or --client-id, --client-secret-file and --token-url: not both";
    if (grant && !(id && secretFile && tokenUrl))
        return "--client-id, --client-secret-file and --token-url go together";
    if (tokenUrl && !HasScheme(*tokenUrl, "https://"))
        return "--token-url must be an https:// address";
    usage = false;
    if (tokenFile) return ReadSecretFile(*tokenFile, request.token);
    if (!grant) return {};
    request.clientId = *id;
    request.tokenUrl = *tokenUrl;
    return ReadSecretFile(*secretFile, request.clientSecret);
}

// The longest --max-time: a day.
constexpr long long MostFetchSeconds = 86400;

// The names the map reads, each once: the $select of the request.
std::vector<std::string> SelectedNames(const ColumnMap& map) {
    std::vector<std::string> names;
    for (const MapLine& line : map.lines) {
        for (const std::string& header : line.headers) {
            if (std::find(names.begin(), names.end(), header) == names.end())
                names.push_back(header);
        }
    }
    return names;
}
#endif

int Fetch(const Arguments& arguments, Io& io) {
    const std::string name = UpperAscii(arguments.Value("--name").value_or(""));
    if (!IsDatabaseName(name))
        return UsageError(io, "--name must be one to eight letters or digits");
    if (!arguments.Value("--description")) return UsageError(io, "--description is required");
    std::string address;
    bool usage = false;
    std::string problem = TakeAddress(arguments, address, usage);
    if (!problem.empty()) return usage ? UsageError(io, problem) : DataError(io, problem);
    ListingHeader header;
    header.databaseDescription =
        HeaderText(arguments, "--description", database::DatabaseDescriptionLayout, problem);
    header.requesterName =
        HeaderText(arguments, "--requested-by", database::RequesterNameLayout, problem);
    if (!problem.empty()) return UsageError(io, problem);
#ifndef KESTROVA_FEEDS
    return DataError(io,
                     "this kestrova-mkdb was built without listing feeds (RapidJSON and "
                     "libcurl); nothing fetched");
#else
    FeedRequest request;
    request.url = address;
    request.filter = arguments.Value("--filter").value_or("StandardStatus eq 'Active'");
    request.caFile = arguments.Value("--ca-file").value_or("");
    if (const std::optional<std::string> seconds = arguments.Value("--max-time")) {
        const std::optional<long long> value = ParseWholeNumber(*seconds);
        if (!value || *value < 1 || *value > MostFetchSeconds)
            return UsageError(io, "--max-time must be a whole number of seconds from 1 to " +
                                      std::to_string(MostFetchSeconds));
        request.maxSeconds = static_cast<int>(*value);
    }
    problem = TakeCredentials(arguments, request, usage);
    if (!problem.empty())
        return usage ? UsageError(io, problem) : DataError(io, problem + "; nothing fetched");

    ColumnMap map = ResoColumnMap();
    AreaTable areas;
    ReadOptions options;
    options.map = &map;
    std::vector<std::string> fileErrors;
    const std::string columns = arguments.Value("--columns").value_or("reso");
    if (columns != "reso") {
        std::string text;
        problem = ReadSmallFile(columns, text);
        if (!problem.empty()) return DataError(io, problem);
        map = ParseColumnMap(columns, text, fileErrors);
        map.headersOptional = true;  // a record leaves out the names it has no value for
    }
    if (const std::optional<std::string> areasFile = arguments.Value("--areas")) {
        std::string text;
        problem = ReadSmallFile(*areasFile, text);
        if (!problem.empty()) return DataError(io, problem);
        areas = ParseAreaTable(*areasFile, text, fileErrors);
        options.areas = &areas;
    }
    for (const std::string& error : fileErrors) io.err << error << "\n";
    if (!fileErrors.empty()) return DataError(io, "nothing written");
    request.select = SelectedNames(map);

    // Refused now rather than after a long fetch; the lock is not held while fetching, so
    // callers keep opening the old pair meanwhile.
    const fs::path directory = arguments.Value("--out").value_or(".");
    std::string scratchProblem;
    platform::safe_files::File scratch;
    {
        DatabaseWriter writer;
        problem = OpenDestination(io, directory, name, writer);
        if (problem.empty()) problem = WriteProblem(writer, name, arguments.force);
        platform::safe_files::Directory scratchDirectory =
            platform::safe_files::Directory::Open(directory.string(), scratchProblem);
        if (problem.empty() && scratchDirectory.IsOpen())
            scratch = scratchDirectory.CreateScratch(scratchProblem);
        if (problem.empty() && !scratch.IsOpen())
            problem = "cannot write into " + Shown(directory) + ": " + scratchProblem;
        if (!problem.empty()) return DataError(io, problem);
    }

    FeedResult fetched;
    {
        ProgressLine progress(io.err, io.progress, "fetching " + name);
        fetched = FetchFeed(
            request, scratch,
            [&](long long pages, long long records) { progress.UpdatePages(records, pages); },
            [&](long long page, int seconds, long status) {
                progress.Clear();
                io.err << Program << ": page " << page << ": the service answered HTTP " << status
                       << "; trying again in " << seconds << (seconds == 1 ? " second" : " seconds")
                       << "\n";
            });
    }
    if (!fetched.problem.empty()) return DataError(io, fetched.problem + "; nothing written");
    return BuildFromJsonFile(io, arguments, name, header, options, "the feed", scratch,
                             fetched.bytes, JsonOrigin::Feed);
#endif
}

// ----------------------------------------------------------------------------------------------
// sample and samples

const SampleDatabase* FindSample(std::string_view name) {
    const auto found =
        std::find_if(SampleDatabases.begin(), SampleDatabases.end(),
                     [&](const SampleDatabase& sample) { return sample.name == name; });
    return found == SampleDatabases.end() ? nullptr : &*found;
}

// "12345" or "0x3039".
std::optional<std::uint64_t> ParseSeed(std::string_view text) {
    int base = 10;
    if (text.starts_with("0x") || text.starts_with("0X")) {
        text.remove_prefix(2);
        base = 16;
    }
    std::uint64_t seed = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, seed, base);
    if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
    return seed;
}

// "141,142" as the sample maker lists areas ("141|142"); empty when a label is not an area.
std::string ParseAreas(std::string_view text) {
    std::string areas;
    while (true) {
        const std::string_view label = text.substr(0, text.find(','));
        if (criteria::AreaChoices.FindEntry(label) < 2) return {};
        areas += (areas.empty() ? "" : "|") + std::string(label);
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

std::string SampleNumbers(const Arguments& arguments, const SampleDatabase* known,
                          SampleRequest& request) {
    const std::optional<std::string> homes = arguments.Value("--homes");
    const std::optional<std::string> seed = arguments.Value("--seed");
    if (!known && (!homes || !seed))
        return "--homes and --seed are required for a database other than PORTLAND, METRO and "
               "OREGON";
    const std::optional<long long> count = homes ? ParseWholeNumber(*homes) : known->homes;
    if (!count || *count < 1 || *count > MostHomes)
        return "--homes must be a whole number from 1 to " + std::to_string(MostHomes);
    const std::optional<std::uint64_t> seedValue = seed ? ParseSeed(*seed) : known->seed;
    if (!seedValue) return "--seed must be a whole number (decimal, or hexadecimal after 0x)";
    request.homes = *count;
    request.seed = *seedValue;
    return {};
}

std::string SampleTexts(const Arguments& arguments, const SampleDatabase* known,
                        SampleRequest& request) {
    const std::optional<std::string> areas = arguments.Value("--areas");
    request.areas = areas ? ParseAreas(*areas) : std::string(known ? known->areas : AllAreas);
    if (request.areas.empty())
        return "--areas must list area labels separated by commas, such as 141,142";
    std::string problem;
    Arguments withDefaults = arguments;
    if (!arguments.Value("--description")) {
        withDefaults.values.emplace_back(
            "--description", known
                                 ? std::string(known->description)
                                 : "Sample listings, " + std::to_string(request.homes) + " homes");
    }
    if (!arguments.Value("--requested-by") && known)
        withDefaults.values.emplace_back("--requested-by", std::string(known->requesterName));
    request.header.databaseDescription =
        HeaderText(withDefaults, "--description", database::DatabaseDescriptionLayout, problem);
    request.header.requesterName =
        HeaderText(withDefaults, "--requested-by", database::RequesterNameLayout, problem);
    return problem;
}

int Sample(const Arguments& arguments, Io& io) {
    SampleRequest request;
    request.name = UpperAscii(arguments.Value("--name").value_or(""));
    if (!IsDatabaseName(request.name))
        return UsageError(io, "--name must be one to eight letters or digits");
    const SampleDatabase* known = FindSample(request.name);
    std::string problem = SampleNumbers(arguments, known, request);
    if (problem.empty()) problem = SampleTexts(arguments, known, request);
    if (!problem.empty()) return UsageError(io, problem);

    const fs::path directory = arguments.Value("--out").value_or(".");
    DatabaseWriter writer;
    problem = OpenDestination(io, directory, request.name, writer);
    if (problem.empty()) problem = WriteProblem(writer, request.name, arguments.force);
    if (!problem.empty()) return DataError(io, problem);
    const SampleDatabase sample{request.name, static_cast<int>(request.homes), "", "", request.seed,
                                request.areas};
    return WriteDatabase(io, writer, directory, request.name, request.header,
                         MakeSampleHomes(sample));
}

int Samples(const Arguments& arguments, Io& io) {
    const fs::path directory = arguments.positionals.front();
    std::error_code error;
    fs::create_directories(directory, error);
    if (error)
        return DataError(io, "cannot make directory " + Shown(directory) + ": " + error.message());
    DatabaseWriter writer;
    for (const SampleDatabase& sample : SampleDatabases) {
        const std::string name(sample.name);
        std::string problem = OpenDestination(io, directory, name, writer);
        if (problem.empty()) problem = WriteProblem(writer, name, arguments.force);
        if (!problem.empty()) return DataError(io, problem);
    }
    for (const SampleDatabase& sample : SampleDatabases) {
        const int status = WriteDatabase(io, writer, directory, std::string(sample.name),
                                         SampleHeader(sample), MakeSampleHomes(sample));
        if (status != ExitSuccess) return status;
    }
    return ExitSuccess;
}

// ----------------------------------------------------------------------------------------------
// check

// The database's two files, open for reading.
struct OpenDatabase {
    platform::safe_files::Directory directory;
    PairNames names;
    platform::safe_files::OpenedFile home;
    platform::safe_files::OpenedFile index;
    bool unreadable = false;  // a file of the pair is there but cannot be read
};

// Opens database `name` in `directory` for reading: the pair a door would open now, taken
// without a lock (so a stalled reader holds up nobody) and without finishing what a builder
// left half done (only a writer does that). The problem, or empty.
std::string OpenPairForReading(Io& io, const fs::path& directory, const std::string& name,
                               OpenDatabase& database) {
    std::string problem;
    database.directory = platform::safe_files::Directory::Open(directory.string(), problem);
    if (!database.directory.IsOpen()) return "cannot read " + Shown(directory) + ": " + problem;
    database.names = PairNamesIn(database.directory, name);
    const auto exists = [&](const std::string& file) {
        return std::find(database.names.existing.begin(), database.names.existing.end(), file) !=
               database.names.existing.end();
    };
    if (!exists(database.names.home)) return "no " + name + ".HMS in " + Shown(directory);
    if (!exists(database.names.index))
        return "no " + name + ".DAT beside " + Shown(directory / database.names.home);
    const database::DirectoryView view = ViewOf(database.directory);
    for (int waited = 0;; waited += database::PairChoicePauseMilliseconds) {
        const database::PairChoice choice =
            database::ChoosePair(view, database.names.home, database.names.index, name);
        const bool changed = !database::Unchanged(view, choice);
        if (!choice.problem.empty() && (!changed || waited >= database::PairChoiceMilliseconds))
            return name + ": " + choice.problem;
        if (!choice.problem.empty()) {
            // A marker gone or replaced while it was read is chosen by again.
            std::this_thread::sleep_for(
                std::chrono::milliseconds(database::PairChoicePauseMilliseconds));
            continue;
        }
        database.home = database.directory.OpenForReading(choice.home);
        database.index = database.directory.OpenForReading(choice.index);
        const bool opened = database.home.problem.empty() && database.index.problem.empty();
        if (opened && database::StillAsChosen(view, choice, database.home.file.Facts(),
                                              database.index.file.Facts())) {
            for (const database::LeftAlone& file : choice.leftAlone)
                io.err << Program << ": left " << LeftAloneText(file) << "\n";
            return {};
        }
        if (!opened && database::Unchanged(view, choice)) {
            const bool home = !database.home.problem.empty();
            database.unreadable = true;
            return "cannot read " + Shown(directory / (home ? choice.home : choice.index)) + ": " +
                   (home ? database.home.problem : database.index.problem);
        }
        if (waited >= database::PairChoiceMilliseconds)
            return "cannot read " + Shown(directory) + ": a builder kept replacing " + name +
                   " for more than " + std::to_string(database::PairChoiceMilliseconds / 1000) +
                   " seconds";
        std::this_thread::sleep_for(
            std::chrono::milliseconds(database::PairChoicePauseMilliseconds));
    }
}

// A file of the database, read record by record.
CheckedFile Checked(platform::safe_files::OpenedFile& opened) {
    platform::safe_files::File* file = &opened.file;
    return {opened.size, [file](std::int64_t offset, std::span<char> bytes) {
                return file->ReadAt(offset, bytes) == static_cast<std::int64_t>(bytes.size());
            }};
}

// The database's homes and header texts as KEY=VALUE lines for a program to read: the homes
// the files hold past the header record, from the file's length alone.
int PrintSummary(Io& io, const platform::safe_files::OpenedFile& home) {
    database::HomeRecord header;
    header.bytes.fill(' ');
    home.file.ReadAt(0, header.bytes);
    const ExportedHeader texts = ExportHeader(header);
    const long long homes = std::max<long long>(0, home.size / database::HomeRecordLength - 1);
    io.out << "homes=" << homes << "\n"
           << "description=" << ShownText(texts.description, 200) << "\n"
           << "requested-by=" << ShownText(texts.requestedBy, 200) << "\n";
    return ExitSuccess;
}

int Check(const Arguments& arguments, Io& io) {
    const std::string name = UpperAscii(arguments.positionals.front());
    if (!IsDatabaseName(name)) return UsageError(io, "NAME must be one to eight letters or digits");
    const fs::path directory = arguments.Value("--dir").value_or(".");
    OpenDatabase database;
    const std::string problem = OpenPairForReading(io, directory, name, database);
    if (!problem.empty())
        return DataError(io, problem + (database.unreadable ? "; nothing checked" : ""));
    const PairNames& names = database.names;
    platform::safe_files::OpenedFile& home = database.home;
    platform::safe_files::OpenedFile& index = database.index;

    if (arguments.summary) return PrintSummary(io, home);
    const std::vector<std::string> findings = CheckListingFiles(Checked(home), Checked(index));
    io.out << "Checking " << Shown(directory / names.home) << " and "
           << Shown(directory / names.index) << "\n";
    for (const std::string& finding : findings) io.out << name << ": " << finding << "\n";
    if (findings.empty()) {
        io.out << name << ": no findings\n";
        return ExitSuccess;
    }
    io.out << name << ": " << findings.size() << (findings.size() == 1 ? " finding" : " findings")
           << "\n";
    return ExitDataError;
}

// ----------------------------------------------------------------------------------------------
// export

// Where the CSV goes: standard output, or a new file renamed over FILE when complete.
class ExportTarget {
  public:
    ExportTarget(Io& io, std::optional<std::string> path) : io_(io), path_(std::move(path)) {}

    std::string Open(bool force) {
        if (!path_) return {};
        const fs::path path(*path_);
        const std::string parent = path.parent_path().empty() ? "." : path.parent_path().string();
        std::string problem;
        directory_ = platform::safe_files::Directory::Open(parent, problem);
        if (!directory_.IsOpen()) return "cannot write into " + ShownText(parent) + ": " + problem;
        name_ = path.filename().string();
        problem = TargetProblem(path, force);
        if (!problem.empty()) return problem + " (nothing written)";
        file_ = directory_.CreateUnique("." + name_ + ".new-", temporary_, problem);
        if (!file_.IsOpen()) return "cannot write into " + ShownText(parent) + ": " + problem;
        // The file replaced keeps its permissions (a private export stays private), set before
        // a byte is written.
        const int replaced = directory_.Permissions(name_);
        if (replaced >= 0 && !file_.SetPermissions(replaced)) {
            Abandon();
            return "cannot give the new " + ShownText(*path_) + " the permissions of the old";
        }
        return {};
    }

    bool Write(std::string_view text) {
        if (!path_) return static_cast<bool>(io_.out.write(text.data(), text.size()));
        buffer_ += text;
        if (buffer_.size() < 256 * 1024) return true;
        const bool written = file_.WriteAll(buffer_);
        buffer_.clear();
        return written;
    }

    std::string Finish(bool force) {
        if (!path_) return io_.out.flush() ? std::string() : "cannot write standard output";
        std::string problem = TargetProblem(fs::path(*path_), force);
        if (!problem.empty()) {
            Abandon();
            return problem;
        }
        if (!file_.WriteAll(buffer_) || !file_.Sync() || !file_.Close() ||
            !directory_.Rename(temporary_, name_, problem)) {
            Abandon();
            return "cannot write " + ShownText(*path_);
        }
        temporary_.clear();
        return {};
    }

    void Abandon() {
        if (!temporary_.empty()) directory_.Remove(temporary_);
        temporary_.clear();
    }

    ~ExportTarget() { Abandon(); }

    bool ToStandardOutput() const { return !path_; }

  private:
    // Why the CSV may not go to `path`: only nothing, or a regular file with --force, is
    // replaced; a link (never followed), a device, a FIFO, a socket or a directory never is.
    std::string TargetProblem(const fs::path& path, bool force) const {
        using platform::safe_files::EntryKind;
        const EntryKind kind = name_.empty() || name_ == "." || name_ == ".."
                                   ? EntryKind::Directory
                                   : directory_.Kind(name_);
        if (kind == EntryKind::Missing) return {};
        if (kind == EntryKind::Regular) {
            if (force) return {};
            return Shown(path) + " already exists; add --force to replace it";
        }
        const std::string what =
            kind == EntryKind::Directory ? "a directory" : directory_.KindText(name_);
        return Shown(path) + " is " + what +
               "; export writes only a new file or over a regular file";
    }

    Io& io_;
    std::optional<std::string> path_;
    platform::safe_files::Directory directory_;
    platform::safe_files::File file_;
    std::string name_;
    std::string temporary_;
    std::string buffer_;
};

constexpr int MostExportReports = 100;

// The records of one file, read a block of them at a time: record n is what reading it by
// itself would give, its bytes past the end of the file (and every byte of a record past the
// last whole one) `fill`.
class RecordBlocks {
  public:
    RecordBlocks(const platform::safe_files::File& file, int recordLength, long long wholeRecords,
                 char fill)
        : file_(file),
          recordLength_(recordLength),
          wholeRecords_(wholeRecords),
          fill_(fill),
          blockRecords_(std::max<long long>(1, BlockBytes / recordLength)),
          bytes_(static_cast<std::size_t>(blockRecords_ * recordLength), fill) {}

    // Record `number` (from 1), asked for in increasing order.
    std::string_view Record(long long number) {
        if (first_ == 0 || number < first_ || number >= first_ + blockRecords_) Load(number);
        const auto at = static_cast<std::size_t>((number - first_) * recordLength_);
        return std::string_view(bytes_).substr(at, static_cast<std::size_t>(recordLength_));
    }

  private:
    static constexpr long long BlockBytes = 256 * 1024;

    void Load(long long number) {
        first_ = number;
        std::fill(bytes_.begin(), bytes_.end(), fill_);
        const long long records = std::min(blockRecords_, wholeRecords_ - number + 1);
        if (records <= 0) return;
        file_.ReadAt(
            (number - 1) * recordLength_,
            std::span<char>(bytes_.data(), static_cast<std::size_t>(records * recordLength_)));
    }

    const platform::safe_files::File& file_;
    long long recordLength_;
    long long wholeRecords_;
    char fill_;
    long long blockRecords_;
    std::string bytes_;
    long long first_ = 0;  // the record at the start of the block held (0: none)
};

int Export(const Arguments& arguments, Io& io) {
    const std::string name = UpperAscii(arguments.positionals.front());
    if (!IsDatabaseName(name)) return UsageError(io, "NAME must be one to eight letters or digits");
    const fs::path directory = arguments.Value("--dir").value_or(".");
    OpenDatabase database;
    std::string problem = OpenPairForReading(io, directory, name, database);
    if (!problem.empty()) return DataError(io, problem);
    ExportTarget target(io, arguments.Value("--out"));
    problem = target.Open(arguments.force);
    if (!problem.empty()) return DataError(io, problem);

    const long long homeRecords = database.home.size / database::HomeRecordLength;
    const long long indexRecords = database.index.size / database::IndexRecordLength;
    const long long records = std::max(homeRecords, indexRecords);
    const long long homes = std::min<long long>(std::max(0LL, records - 1), MostHomes);
    database::HomeRecord header;
    header.bytes.fill(' ');
    database.home.file.ReadAt(0, header.bytes);
    int reports = 0;
    ProgressLine progress(io.err, io.progress, "exporting " + name);
    const auto report = [&](const std::string& text) {
        progress.Clear();
        if (++reports <= MostExportReports) io.err << Program << ": " << text << "\n";
    };
    bool written = target.Write(ExportHeaderRow());
    RecordBlocks homeRecordsRead(database.home.file, database::HomeRecordLength, homeRecords, ' ');
    RecordBlocks indexRecordsRead(database.index.file, database::IndexRecordLength, indexRecords,
                                  '\0');
    HomeExporter exporter(arguments.raw ? FormulaGuard::Off : FormulaGuard::On);
    database::HomeRecord home;
    std::string row;
    for (long long number = 2; written && number <= homes + 1; ++number) {
        progress.Update(number - 1, homes);
        const std::string_view homeBytes = homeRecordsRead.Record(number);
        std::copy(homeBytes.begin(), homeBytes.end(), home.bytes.begin());
        const database::IndexRecord index =
            database::UnpackIndexRecord(indexRecordsRead.Record(number).data());
        row.clear();
        exporter.AppendRow(home, index, row);
        for (const std::string& difference : exporter.Differences(home, index))
            report("record " + std::to_string(number) +
                   " cannot be exported exactly: " + difference);
        written = target.Write(row);
    }
    progress.Clear();
    if (records - 1 > homes) {
        report("records " + std::to_string(homes + 2) + " to " + std::to_string(records) +
               " are not exported: a database holds at most 32,766 homes");
    }
    if (reports > MostExportReports)
        io.err << Program << ": ... and " << reports - MostExportReports << " more\n";
    problem = written ? target.Finish(arguments.force) : "cannot write the CSV file";
    if (!problem.empty()) return DataError(io, problem + "; nothing written");

    const ExportedHeader texts = ExportHeader(header);
    std::ostream& summary = target.ToStandardOutput() ? io.err : io.out;
    summary << name << ": " << homes << (homes == 1 ? " home" : " homes") << " exported"
            << (target.ToStandardOutput() ? std::string()
                                          : " to " + Shown(*arguments.Value("--out")))
            << "\n"
            << name << ": description: " << ShownText(texts.description, 80) << "\n"
            << name << ": requested by: " << ShownText(texts.requestedBy, 80) << "\n";
    return ExitSuccess;
}

const Command* FindCommand(std::string_view name) {
    const auto found = std::find_if(Commands.begin(), Commands.end(),
                                    [&](const Command& command) { return command.name == name; });
    return found == Commands.end() ? nullptr : &*found;
}

}  // namespace

bool IsDatabaseName(std::string_view name) {
    return !name.empty() && name.size() <= 8 && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    });
}

int RunMkdb(std::span<const std::string> arguments, std::ostream& out, std::ostream& err,
            bool progress) {
    Io io{out, err, progress};
    if (arguments.empty()) return UsageError(io, "no command");
    const std::string& first = arguments.front();
    if (first == "--help" || first == "-h" || first == "help") {
        PrintHelp(out);
        return ExitSuccess;
    }
    if (first == "--version") {
        out << Program << " " << KESTROVA_VERSION << "\n";
        return ExitSuccess;
    }
    const Command* command = FindCommand(first);
    if (!command) return UsageError(io, "unknown command " + ShownText(first));
    Arguments taken;
    const std::string problem = TakeApart(
        *command, std::vector<std::string>(arguments.begin() + 1, arguments.end()), taken);
    if (!problem.empty()) return UsageError(io, problem);
    if (taken.help) {
        PrintHelp(out);
        return ExitSuccess;
    }
    if (const std::optional<std::string> wait = taken.Value("--wait")) {
        const std::optional<long long> seconds = ParseWholeNumber(*wait);
        if (!seconds || *seconds < 0 || *seconds > MostLockWaitSeconds)
            return UsageError(io, "--wait must be a whole number of seconds from 0 to " +
                                      std::to_string(MostLockWaitSeconds));
        io.lockWaitSeconds = static_cast<int>(*seconds);
    }
    return command->run(taken, io);
}

}  // namespace mkdb
