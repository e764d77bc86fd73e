// Tests of kestrova-mkdb's command lines: bad usage refused with status 2 before anything is
// written, database names that can never be paths, and the sample databases made by `sample`
// and `samples` byte for byte as the sample maker makes them.
#include "mkdb/mkdb_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "mkdb/sample_listings.h"
#include "support/listing_fixture.h"
#include "support/mkdb_run.h"

namespace mkdb {
namespace {

using testsupport::RunTool;
using testsupport::ToolRun;

// Counts by walking the directory's own entries from begin to end, without going into
// subdirectories. A subdirectory, a hidden file or a leftover temporary file counts as one entry
// like any other, so an exact count also catches stray files. The iterator constructor throws if
// the directory cannot be opened.
bool DirectoryHolds(const std::filesystem::path& directory, std::size_t count) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(directory),
                                                  std::filesystem::directory_iterator())) == count;
}

TEST(MkdbCommandsTest, DatabaseNamesAreOneToEightLettersOrDigits) {
    // "A" and "12345678" sit on the two length limits, one and eight.
    for (std::string_view name : {"A", "north", "PORTLAND", "DB15", "12345678"}) {
        EXPECT_TRUE(IsDatabaseName(name)) << name;
    }
    // "PORTLANDS" is one letter too long. The accented word is only five bytes in UTF-8, so its
    // length is fine and it has to be refused for bytes that are not plain letters or digits. The
    // others fail on the empty length or on slashes, dots, spaces and dashes.
    for (std::string_view name :
         {"", "PORTLANDS", "../NORTH", "a/b", "NORTH.HMS", "x y", "-f", "\xC3\xA9t\xC3\xA9", "."}) {
        EXPECT_FALSE(IsDatabaseName(name)) << name;
    }
}

TEST(MkdbCommandsTest, BadUsageIsRefusedWithStatusTwoAndWritesNothing) {
    // Each case pairs the arguments after the program name with the bare problem text; the loop
    // below adds the program's prefix and the help hint. Limits are probed just past their edge
    // where possible: 73 characters for a field of 72, and 0 and 32767 homes for a range of 1 to
    // 32766.
    const struct {
        std::vector<std::string> arguments;
        std::string_view problem;
    } cases[] = {
        {{}, "no command"},
        {{"make"}, "unknown command make"},
        {{"build", "homes.csv", "--name", "../etc", "--description", "x"},
         "--name must be one to eight letters or digits"},
        {{"build", "homes.csv", "--name", "NINECHARS", "--description", "x"},
         "--name must be one to eight letters or digits"},
        {{"build", "homes.csv", "--name", "NORTH"}, "--description is required"},
        {{"build", "--name", "NORTH", "--description", "x"},
         "build takes 1 argument besides its options"},
        {{"build", "a.csv", "b.csv", "--name", "NORTH", "--description", "x"},
         "build takes 1 argument besides its options"},
        {{"build", "homes.csv", "--name", "NORTH", "--description", std::string(73, 'd')},
         "--description: text of 73 characters is longer than the field's 72"},
        {{"build", "homes.csv", "--name", "NORTH", "--description", "x", "--requested-by",
          "Northwest Realty Group Inc"},
         "--requested-by: text of 26 characters is longer than the field's 20"},
        {{"build", "homes.csv", "--name", "NORTH", "--name", "SOUTH", "--description", "x"},
         "--name is given twice"},
        {{"build", "homes.csv", "--name"}, "--name needs a value"},
        {{"build", "homes.csv", "--nmae", "NORTH"}, "unknown option: --nmae"},
        {{"sample", "--name", "TEST", "--homes", "10"},
         "--homes and --seed are required for a database other than PORTLAND, METRO and OREGON"},
        {{"sample", "--name", "TEST", "--homes", "32767", "--seed", "1"},
         "--homes must be a whole number from 1 to 32766"},
        {{"sample", "--name", "TEST", "--homes", "0", "--seed", "1"},
         "--homes must be a whole number from 1 to 32766"},
        {{"sample", "--name", "TEST", "--homes", "5", "--seed", "0xZZ"},
         "--seed must be a whole number (decimal, or hexadecimal after 0x)"},
        {{"sample", "--name", "PORTLAND", "--areas", "141,999"},
         "--areas must list area labels separated by commas, such as 141,142"},
        {{"samples"}, "samples takes 1 argument besides its options"},
        {{"check", "NORTH", "--force"}, "unknown option: --force"},
        {{"check", "NORTH", "-x"}, "unknown option: -x"},
        {{"sample", "--name=TEST", "--homes=5", "--seed"}, "--seed needs a value"},
        {{"build", "--name", "NORTH", "--description", "x", "--", "a.csv", "--force"},
         "build takes 1 argument besides its options"},
        {{"samples", "a", "b"}, "samples takes 1 argument besides its options"},
        {{"check", "NORTH.HMS"}, "NAME must be one to eight letters or digits"},
    };
    for (const auto& c : cases) {
        // A new directory for each case keeps a file written by one case from being blamed on
        // another. No homes.csv is put in it, so the usage problem must be reported before the
        // input file is looked for.
        testsupport::ScratchDirectory scratch;
        const ToolRun run = RunTool(c.arguments);
        EXPECT_EQ(run.status, ExitUsageError) << c.problem;
        // The whole error text is compared, so a second message or a missing help hint fails the
        // case too.
        EXPECT_EQ(run.err,
                  "kestrova-mkdb: " + std::string(c.problem) + "\nTry 'kestrova-mkdb --help'.\n");
        EXPECT_TRUE(DirectoryHolds(scratch.Path(), 0)) << c.problem;
    }
}

TEST(MkdbCommandsTest, OptionsAreReadAsKestrovaReadsItsOwn) {
    // --name=value, abbreviations, options before or after the file, -h, and `--` before a
    // file whose name starts with a dash.
    const std::vector<std::vector<std::string>> lines{
        {"build", "homes.csv", "--name=north", "--description=North side"},
        {"build", "--name", "north", "--desc", "North side", "homes.csv"},
        {"build", "--name=north", "--description", "North side", "--", "homes.csv"},
    };
    // All the lines build NORTH, so each needs its own directory: a pair left by the line before
    // would call for --force.
    for (const auto& line : lines) {
        testsupport::ScratchDirectory scratch;
        testsupport::WriteBytes("homes.csv", "price,area\n90000,141\n");
        const ToolRun run = RunTool(line);
        EXPECT_EQ(run.status, ExitSuccess) << line.back() << run.err;
        // The name was typed as north, yet the files and the summary use capitals.
        EXPECT_EQ(run.out, "NORTH: 1 home written to NORTH.HMS and NORTH.DAT\n");
        // The description field is 72 characters wide and padded with blanks: "North side" takes
        // 10, leaving 62.
        EXPECT_EQ(database::ReadHeaderRecord("NORTH.HMS", false).databaseDescription,
                  "North side" + std::string(62, ' '));
    }
    testsupport::ScratchDirectory scratch;
    testsupport::WriteBytes("-odd.csv", "price,area\n90000,141\n");
    // Here --force comes before `--` and is still an option. After `--` it would be taken as a
    // second file name, as one of the bad usage cases above expects.
    const ToolRun dashed =
        RunTool({"build", "--name", "odd", "--description", "x", "--force", "--", "-odd.csv"});
    EXPECT_EQ(dashed.status, ExitSuccess) << dashed.err;
    EXPECT_EQ(dashed.out, "ODD: 1 home written to ODD.HMS and ODD.DAT\n");

    // This output is the reference for the other ways of asking, which must print the same text
    // whether or not a command comes first.
    const std::string help = RunTool({"--help"}).out;
    for (const std::vector<std::string>& line :
         std::vector<std::vector<std::string>>{{"-h"}, {"build", "-h"}, {"check", "--help"}}) {
        const ToolRun run = RunTool(line);
        EXPECT_EQ(run.status, ExitSuccess) << line.back();
        EXPECT_EQ(run.out, help) << line.back();
    }
}

TEST(MkdbCommandsTest, AMissingOutputDirectoryIsADataError) {
    testsupport::ScratchDirectory scratch;
    testsupport::WriteBytes("homes.csv", "price,area\n90000,141\n");
    const ToolRun run = RunTool(
        {"build", "homes.csv", "--name", "NORTH", "--description", "x", "--out", "missing"});
    // The command line itself is well formed, so the status is the data error and not the usage
    // error.
    EXPECT_EQ(run.status, ExitDataError);
    EXPECT_EQ(run.err, "kestrova-mkdb: no directory missing; nothing written\n");
    // The one entry is homes.csv, written above; a created output directory or a partial pair
    // would make it more.
    EXPECT_TRUE(DirectoryHolds(scratch.Path(), 1));
}

TEST(MkdbCommandsTest, HelpDescribesEveryCommand) {
    const ToolRun run = RunTool({"--help"});
    EXPECT_EQ(run.status, ExitSuccess);
    for (std::string_view text :
         {"kestrova-mkdb build LISTINGS.csv", "kestrova-mkdb sample", "kestrova-mkdb samples DIR",
          "kestrova-mkdb check NAME", "lotDescriptionB", "financing4"}) {
        EXPECT_NE(run.out.find(text), std::string::npos) << text;
    }
    EXPECT_EQ(RunTool({"build", "--help"}).out, run.out);
}

TEST(MkdbCommandsTest, SampleCommandsWriteWhatTheSampleMakerMakes) {
    testsupport::ScratchDirectory scratch;
    // The first entry has to be PORTLAND, since the files are compared under that name below.
    const SampleDatabase& portland = SampleDatabases[0];
    std::filesystem::create_directory(scratch / "maker");
    // Calling the maker directly gives the reference pair. The test stops here on failure because
    // the hashes below need these files.
    ASSERT_TRUE(WriteSampleDatabase((scratch / "maker").string(), portland));

    std::filesystem::create_directory(scratch / "sample");
    // No --seed is given, which is allowed only for the built-in names. The lower-case name must
    // still find the built-in entry for the bytes to match.
    const ToolRun sample = RunTool(
        {"sample", "--name", "portland", "--homes", "200", "--out", (scratch / "sample").string()});
    ASSERT_EQ(sample.status, ExitSuccess) << sample.err;
    // Unlike the other two directories, "all" is not created beforehand, so the command has to
    // make it.
    const ToolRun samples = RunTool({"samples", (scratch / "all").string()});
    ASSERT_EQ(samples.status, ExitSuccess) << samples.err;
    EXPECT_TRUE(DirectoryHolds(scratch / "all", 7));  // three pairs and the builders' lock file
    for (const char* file : {"PORTLAND.HMS", "PORTLAND.DAT"}) {
        const std::uint64_t made = testsupport::FileHash(scratch / "maker" / file);
        EXPECT_EQ(testsupport::FileHash(scratch / "sample" / file), made) << file;
        EXPECT_EQ(testsupport::FileHash(scratch / "all" / file), made) << file;
    }

    // The pairs now exist, so a second run is refused until --force is added.
    const ToolRun again = RunTool({"samples", (scratch / "all").string()});
    EXPECT_EQ(again.status, ExitDataError);
    EXPECT_EQ(RunTool({"samples", (scratch / "all").string(), "--force"}).status, ExitSuccess);
}

TEST(MkdbCommandsTest, SampleOfAnyNameFollowsItsSeed) {
    testsupport::ScratchDirectory scratch;
    // The seed is given in hexadecimal: 0x2A is 42.
    const std::vector<std::string> arguments{"sample", "--name", "TRIAL",   "--homes", "30",
                                             "--seed", "0x2A",   "--areas", "121,156"};
    ASSERT_EQ(RunTool(arguments).status, ExitSuccess);
    const std::uint64_t first = testsupport::FileHash("TRIAL.DAT");
    // Moving the first index aside and removing the home file lets the same arguments run again
    // without --force.
    std::filesystem::rename("TRIAL.DAT", "FIRST.DAT");
    std::filesystem::remove("TRIAL.HMS");
    ASSERT_EQ(RunTool(arguments).status, ExitSuccess);
    EXPECT_EQ(testsupport::FileHash("TRIAL.DAT"), first);

    const std::string index = testsupport::ReadBytes("TRIAL.DAT");
    // Records are numbered from 1 and the first is not a home, so 30 homes fill records 2 to 31.
    // Record 2 starts one record length into the file, hence the subtraction.
    for (int record = 2; record <= 31; ++record) {
        const database::IndexRecord home =
            database::UnpackIndexRecord(index.data() + (record - 1) * database::IndexRecordLength);
        // The index stores an area as a number and not as its label: the labels 121 and 156 appear
        // here as 1 and 17.
        EXPECT_TRUE(home.area == 1 || home.area == 17) << home.area;
    }
    // The count is stored as text, right-aligned in five characters, so 30 has three blanks before
    // it.
    EXPECT_EQ(database::ReadHeaderRecord("TRIAL.HMS", false).homesCount, "   30");
}

}  // namespace
}  // namespace mkdb
