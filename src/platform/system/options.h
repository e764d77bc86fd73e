// The command line of every Kestrova program: options from a table, read by getopt_long, so
// `--name=value`, `--name value`, short letters, abbreviations and `--` behave the same everywhere.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system/problem.h"

namespace platform::options {

enum class Argument { None, Required };

struct OptionRow {
    std::string_view longName;  // without the leading "--"
    char shortName;             // 0: no short form
    Argument argument;
    int id;  // what the caller knows the option by
};

struct ParsedOption {
    int id = 0;
    std::string name;   // as the table spells it, with "--" (or "-x" for a short form)
    std::string value;  // empty for options without a value
};

struct CommandLine {
    std::vector<ParsedOption> options;  // in the order given
    std::vector<std::string> operands;  // everything that is not an option (after `--` too)
    MaybeProblem problem;               // BadData naming the argument not understood
};

// Reads `arguments` (without the program name) against `table`.
CommandLine ParseCommandLine(std::span<const OptionRow> table,
                             const std::vector<std::string>& arguments);

// The same for a program that takes options only: an operand is the problem
// "unexpected argument: X".
CommandLine ParseOptionsOnly(std::span<const OptionRow> table,
                             const std::vector<std::string>& arguments);

// What a program prints on standard error for a command line it does not take: one line
// naming the problem and one pointing at its --help, so the error stays on a small screen.
std::string CommandLineErrorText(std::string_view program, std::string_view problem);

}  // namespace platform::options
