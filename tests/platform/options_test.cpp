// Tests of the shared command-line parser: operands and options in any order, `--`, values
// after `=` or in the next word, and the argument named in a mistake.
#include "platform/system/options.h"

#include <gtest/gtest.h>

#include <array>

#include "support/problem_text.h"

namespace platform::options {
namespace {

// Runs ParseCommandLine over tables of argument lists, all against this one option table. A row
// gives the long name, the short letter or 0 for none, whether a value is taken, and the id by
// which a parsed option is reported. Good command lines are checked for operands and the first
// option, bad ones for the problem's text and kind.
constexpr std::array<OptionRow, 3> Table{{
    {"name", 0, Argument::Required, 1},
    {"force", 0, Argument::None, 2},
    {"help", 'h', Argument::None, 3},
}};

// The third case shortens "--name" to "--na", which no other row's name begins with, and its "--"
// turns "--force" and "-h" into operands. A lone "-" is an operand too.
TEST(OptionsTest, OperandsComeBackInOrderWhereverTheOptionsStand) {
    const struct {
        std::vector<std::string> arguments;
        std::vector<std::string> operands;
        std::string name;
    } cases[] = {
        {{"a.csv", "--name", "N", "b.csv"}, {"a.csv", "b.csv"}, "N"},
        {{"--name=N", "a.csv", "--force", "b.csv"}, {"a.csv", "b.csv"}, "N"},
        {{"a.csv", "--na", "N", "--", "--force", "-h"}, {"a.csv", "--force", "-h"}, "N"},
        {{"-", "--name", "N=M"}, {"-"}, "N=M"},
    };
    for (const auto& c : cases) {
        const CommandLine line = ParseCommandLine(Table, c.arguments);
        EXPECT_FALSE(line.problem) << c.arguments.front();
        EXPECT_EQ(line.operands, c.operands) << c.arguments.front();
        ASSERT_FALSE(line.options.empty());
        EXPECT_EQ(line.options.front().id, 1);
        EXPECT_EQ(line.options.front().value, c.name);
    }
}

// A shortened option is reported by its full name, as "--for=yes" shows, and an unknown one
// without its "=1". An empty value after "=" still counts as a value.
TEST(OptionsTest, AMistakeNamesTheArgumentGiven) {
    const struct {
        std::vector<std::string> arguments;
        std::string error;
    } cases[] = {
        {{"a.csv", "b.csv", "--bogus=1"}, "unknown option: --bogus"},
        {{"a.csv", "--bogus", "b.csv"}, "unknown option: --bogus"},
        {{"a.csv", "-x"}, "unknown option: -x"},
        {{"a.csv", "--name"}, "--name needs a value"},
        {{"--force=5"}, "--force takes no value"},
        {{"--for=yes", "a.csv"}, "--force takes no value"},
        {{"--help="}, "--help takes no value"},
    };
    for (const auto& c : cases) {
        const CommandLine line = ParseCommandLine(Table, c.arguments);
        EXPECT_EQ(testsupport::ProblemText(line.problem), c.error) << c.error;
        ASSERT_TRUE(line.problem);
        EXPECT_EQ(line.problem->kind, ProblemKind::BadData) << c.error;
    }
}

}  // namespace
}  // namespace platform::options
