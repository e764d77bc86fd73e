// kestrova-mkdb's command line: the options of every command in one table, taken apart for the
// command named, the help, and the command run (each command is a file of its own, command.h).
#include "mkdb/mkdb_commands.h"

#include <algorithm>
#include <array>
#include <ostream>
#include <vector>

#include "mkdb/command.h"
#include "mkdb/csv_listings.h"
#include "mkdb/plain_numbers.h"
#include "mkdb/shown_text.h"
#include "platform/system/options.h"
#include "version.h"

namespace mkdb {

namespace {

// Turns the words after the program's name into one command run and its exit status. RunMkdb
// answers the general help and version requests itself and looks up other first words in Commands.
// TakeApart then parses the remaining words against the rows of MkdbOptions that carry the
// command's bit, and fills the Arguments handed to the command's function. Mistakes found on the
// way end in UsageError before the command runs.
constexpr int MostLockWaitSeconds = 24 * 60 * 60;

// The commands an option belongs to, one bit each.
enum CommandBits : unsigned {
    // Each command has a power of two of its own, so that a row of MkdbOptions can join several
    // with |.
    ForBuild = 1,
    ForSample = 2,
    ForSamples = 4,
    ForCheck = 8,
    ForExport = 16,
    ForFetch = 32,
    // The sum of all the bits above, 1 + 2 + 4 + 8 + 16 + 32. A further command would take 64 and
    // raise this to 127, or --help would not be known to it.
    ForEvery = 63,
};

// One row per option of any command: its spelling and the commands that take it.
struct MkdbOption {
    // Spelled without the leading dashes, which TakeApart puts on.
    std::string_view longName;
    // 0 where the option has no short form.
    char shortName;
    platform::options::Argument argument;
    // For instance ForCheck | ForExport is 24, which has the bits 8 and 16.
    unsigned commands;
};

using platform::options::Argument;

// A row's position serves as the option's id: OptionTable hands it out and TakeApart uses it to
// find the row again. A new option with a value needs only a row here and a command that asks for
// it; a new one without a value also needs a branch in TakeApart, as force and raw have.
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
    // Compared exactly, case included, with the first word of the command line.
    std::string_view name;
    std::size_t positionals;  // exactly this many
    unsigned bit;             // its options are the rows of MkdbOptions with this bit
    // Its result is returned by RunMkdb and becomes the exit status of the program.
    int (*run)(const Arguments&, Io&);
};

// The usage texts are separate from MkdbOptions, so a change to an option has to be made in both
// places.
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

// The number and the bit in each row decide what TakeApart accepts: export needs exactly one name,
// and fetch takes no word besides its options.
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
    // The indent also serves as the mark of an empty line: while `line` is no longer than it, no
    // name has been put there.
    constexpr std::string_view Indent = "        ";
    std::string text;
    std::string line(Indent);
    for (std::string_view name : CsvColumnNames()) {
        // The 1 is the blank before the name: on a line of 80 characters a name of 7 still fits,
        // at 88, and one of 8 starts a new line. The first name of a line is put there whatever
        // its length, so a very long one cannot leave an empty line behind it.
        if (line.size() > Indent.size() && line.size() + 1 + name.size() > 88) {
            text += line + "\n";
            line = Indent;
        }
        line += (line.size() > Indent.size() ? " " : "") + std::string(name);
    }
    // The last line has not been added to the text yet.
    return text + line + "\n";
}

// Prints the whole help, whether it was asked for alone or after a command. The defaults and
// limits quoted in it, such as 60 seconds for --wait and 1800 for --max-time, are plain text and
// must be kept in step with the code by hand.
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

// ----------------------------------------------------------------------------------------------
// Taking the command line apart

// The parser's table for `command`: the rows of MkdbOptions it takes, known by row number.
std::vector<platform::options::OptionRow> OptionTable(const Command& command) {
    std::vector<platform::options::OptionRow> table;
    for (std::size_t row = 0; row < MkdbOptions.size(); ++row) {
        const MkdbOption& option = MkdbOptions[row];
        // The row for --dir has 24: with the bit 8 of check the result is 8 and the row is taken,
        // with the bit 1 of build it is 0 and the row is left out. An option of another command is
        // therefore absent from the parser's table.
        if (option.commands & command.bit)
            table.push_back(
                {option.longName, option.shortName, option.argument, static_cast<int>(row)});
    }
    return table;
}

// The command line of `command` into `arguments`: no problem, or what is wrong with it (BadData).
platform::MaybeProblem TakeApart(const Command& command, const std::vector<std::string>& words,
                                 Arguments& arguments) {
    // The table is a temporary that ends with this statement; afterwards only the row number in
    // option.id leads back to the option.
    const platform::options::CommandLine line =
        platform::options::ParseCommandLine(OptionTable(command), words);
    if (line.problem) return line.problem;
    for (const platform::options::ParsedOption& option : line.options) {
        const MkdbOption& row = MkdbOptions[static_cast<std::size_t>(option.id)];
        // Values are kept under the name with its dashes, which is how RunMkdb asks for "--wait".
        const std::string name = "--" + std::string(row.longName);
        // Options without a value only set a flag, so giving one twice changes nothing.
        if (row.longName == "help") {
            arguments.help = true;
        } else if (row.longName == "force") {
            arguments.force = true;
        } else if (row.longName == "raw") {
            arguments.raw = true;
        } else if (row.longName == "summary") {
            arguments.summary = true;
        } else if (arguments.Value(name)) {
            // A second value is refused rather than letting the first or the last one win
            // silently.
            return platform::BadData(name + " is given twice");
        } else {
            arguments.values.emplace_back(name, option.value);
        }
    }
    arguments.positionals = line.operands;
    // The count is not checked when help is asked for, so that "build --help" works without a file
    // name.
    if (!arguments.help && arguments.positionals.size() != command.positionals) {
        // If the command takes no words, a wrong count means there is at least one, so front() is
        // there to be shown. The singular in the other message fits because each command takes
        // either none or one.
        return platform::BadData(command.positionals == 0
                                     ? "unexpected " + ShownText(arguments.positionals.front())
                                     : std::string(command.name) + " takes " +
                                           std::to_string(command.positionals) +
                                           " argument besides its options");
    }
    return std::nullopt;
}

// The pointer leads into the constant table and stays valid; it is null for an unknown name.
const Command* FindCommand(std::string_view name) {
    const auto found = std::find_if(Commands.begin(), Commands.end(),
                                    [&](const Command& command) { return command.name == name; });
    return found == Commands.end() ? nullptr : &*found;
}

}  // namespace

bool IsDatabaseName(std::string_view name) {
    // The ranges are written out so that neither the locale nor letters outside ASCII can widen
    // the set. PORTLAND, with eight letters, just passes; an empty name or one with a hyphen does
    // not.
    return !name.empty() && name.size() <= 8 && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    });
}

// Takes the words without the program's name and returns the exit status. `progress` is handed on
// to the command through Io; main sets it when standard error is a terminal.
int RunMkdb(std::span<const std::string> arguments, std::ostream& out, std::ostream& err,
            bool progress) {
    Io io{out, err, progress};
    // Has to come first, since front() needs at least one word.
    if (arguments.empty()) return UsageError(io, "no command");
    const std::string& first = arguments.front();
    // These words count here only in first place; after a command, --help is one of its options
    // and goes through TakeApart.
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
    // The command's own name is left out, or it would be counted among its operands.
    if (const platform::MaybeProblem problem = TakeApart(
            *command, std::vector<std::string>(arguments.begin() + 1, arguments.end()), taken))
        return UsageError(io, problem->text);
    // Comes after the parsing, so a mistake in the options is reported even when --help is among
    // them.
    if (taken.help) {
        PrintHelp(out);
        return ExitSuccess;
    }
    // Commands without --wait in their rows have no value here, and lockWaitSeconds keeps the
    // value it has from Io.
    if (const std::optional<std::string> wait = taken.Value("--wait")) {
        const std::optional<long long> seconds = ParseWholeNumber(*wait);
        // 0 and 86400 are both accepted. The upper limit also makes the cast to int below
        // lossless.
        if (!seconds || *seconds < 0 || *seconds > MostLockWaitSeconds)
            return UsageError(io, "--wait must be a whole number of seconds from 0 to " +
                                      std::to_string(MostLockWaitSeconds));
        io.lockWaitSeconds = static_cast<int>(*seconds);
    }
    return command->run(taken, io);
}

}  // namespace mkdb
