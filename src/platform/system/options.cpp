// getopt_long over an option table, with the mistakes turned into one line of text.
#include "platform/system/options.h"

#include <getopt.h>

#include <mutex>
#include <utility>

namespace platform::options {
namespace {

std::string ShortOptionString(std::span<const OptionRow> table) {
    std::string letters = ":";  // a missing value is reported as ':', not '?'
    for (const OptionRow& row : table) {
        if (row.shortName == 0) continue;
        letters += row.shortName;
        if (row.argument == Argument::Required) letters += ':';
    }
    return letters;
}

std::vector<option> LongOptions(std::span<const OptionRow> table, std::vector<std::string>& names) {
    names.reserve(table.size());
    std::vector<option> longOptions;
    for (const OptionRow& row : table) {
        names.emplace_back(row.longName);
        longOptions.push_back({names.back().c_str(),
                               row.argument == Argument::Required ? required_argument : no_argument,
                               nullptr, 0});
    }
    longOptions.push_back({nullptr, 0, nullptr, 0});
    return longOptions;
}

const OptionRow* ByShortName(std::span<const OptionRow> table, int letter) {
    for (const OptionRow& row : table)
        if (row.shortName != 0 && row.shortName == letter) return &row;
    return nullptr;
}

// The argument getopt_long stopped at, for messages ("--bogus", not a guess at it). getopt_long
// moves operands behind the options in `argv` as it goes, so it is looked up there.
std::string Offending(const std::vector<char*>& argv, int nextIndex) {
    const int index = nextIndex - 1;
    if (index < 1 || index + 1 >= static_cast<int>(argv.size())) return "";
    const std::string argument = argv[index];
    return argument.substr(0, argument.find('='));
}

// The option without a value that "--name=value" (or an abbreviation of it) spells, which
// getopt_long reports as unknown; nothing when the argument is not such a one.
const OptionRow* FlagGivenAValue(std::span<const OptionRow> table, const std::vector<char*>& argv,
                                 int nextIndex) {
    const int index = nextIndex - 1;
    if (index < 1 || index + 1 >= static_cast<int>(argv.size())) return nullptr;
    const std::string_view argument = argv[index];
    const std::size_t equals = argument.find('=');
    if (!argument.starts_with("--") || equals == std::string_view::npos) return nullptr;
    const std::string_view name = argument.substr(2, equals - 2);
    const OptionRow* found = nullptr;
    int abbreviated = 0;  // more than one: getopt_long took none of them
    for (const OptionRow& row : table) {
        if (!row.longName.starts_with(name)) continue;
        if (row.longName == name) return row.argument == Argument::None ? &row : nullptr;
        found = &row;
        ++abbreviated;
    }
    return abbreviated == 1 && found->argument == Argument::None ? found : nullptr;
}

}  // namespace

CommandLine ParseCommandLine(std::span<const OptionRow> table,
                             const std::vector<std::string>& arguments) {
    static std::mutex getoptState;  // getopt keeps its place in globals
    const std::lock_guard lock(getoptState);

    std::vector<std::string> storage;
    storage.reserve(arguments.size() + 1);
    storage.emplace_back("kestrova");
    for (const std::string& argument : arguments) storage.push_back(argument);
    std::vector<char*> argv;
    for (std::string& argument : storage) argv.push_back(argument.data());
    argv.push_back(nullptr);

    std::vector<std::string> names;
    const std::vector<option> longOptions = LongOptions(table, names);
    const std::string letters = ShortOptionString(table);

    CommandLine parsed;
    optind = 0;  // glibc: start afresh
    opterr = 0;
    const int argc = static_cast<int>(storage.size());
    while (true) {
        int longIndex = -1;
        const int result =
            getopt_long(argc, argv.data(), letters.c_str(), longOptions.data(), &longIndex);
        if (result == -1) break;
        if (result == '?' || result == ':') {
            const std::string what = optopt != 0 ? std::string("-") + static_cast<char>(optopt)
                                                 : Offending(argv, optind);
            std::string mistake =
                result == ':' ? what + " needs a value" : "unknown option: " + what;
            if (const OptionRow* flag = FlagGivenAValue(table, argv, optind);
                result == '?' && optopt == 0 && flag != nullptr)
                mistake = "--" + std::string(flag->longName) + " takes no value";
            if (result == ':' && optopt == 0 && what.empty()) mistake = "an option needs a value";
            parsed.problem = BadData(std::move(mistake));
            return parsed;
        }
        const OptionRow* row = longIndex >= 0 ? &table[longIndex] : ByShortName(table, result);
        if (row == nullptr) continue;
        ParsedOption found;
        found.id = row->id;
        found.name =
            longIndex >= 0 ? "--" + std::string(row->longName) : std::string("-") + row->shortName;
        if (row->argument == Argument::Required && optarg != nullptr) found.value = optarg;
        parsed.options.push_back(std::move(found));
    }
    // In argv order: getopt_long has moved the operands there behind the options.
    for (int index = optind; index < argc; ++index) parsed.operands.emplace_back(argv[index]);
    return parsed;
}

CommandLine ParseOptionsOnly(std::span<const OptionRow> table,
                             const std::vector<std::string>& arguments) {
    CommandLine parsed = ParseCommandLine(table, arguments);
    if (!parsed.problem && !parsed.operands.empty())
        parsed.problem = BadData("unexpected argument: " + parsed.operands.front());
    return parsed;
}

std::string CommandLineErrorText(std::string_view program, std::string_view problem) {
    const std::string name(program);
    return name + ": " + std::string(problem) + "\nTry '" + name + " --help'.\n";
}

}  // namespace platform::options
