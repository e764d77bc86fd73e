// The door-information file as a table of small files: line endings, the end-of-file mark,
// blanks, numbers and their limits, long and short files; DOOR32.SYS and where the file is found.
#include "door/door_info.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "door/door_number.h"
#include "frame/settings.h"
#include "screen/run_mode.h"
#include "support/case_names.h"
#include "support/door_sys.h"
#include "support/listing_fixture.h"
#include "support/problem_text.h"

namespace {

// Thirteen lines of a DORINFO1.DEF, ended by `ending`, with the four used lines given.
std::string Dorinfo(const std::string& ending, const std::string& first, const std::string& last,
                    const std::string& level, const std::string& minutes) {
    // The values are found by their place: entries 7 and 8 are the names, 11 the security level
    // and 12 the minutes left. Adding or removing an entry above them would shift what the cases
    // below expect.
    const std::vector<std::string> lines{
        "RBBS-PC BOARD", "SYSOP", "NAME", "COM1",  "2400 BAUD-R", "0", first, last,
        "PORTLAND, OR",  "1",     level,  minutes, "-1"};
    std::string text;
    // The ending follows the last line as well, so the 0x1A that the eofMark case appends stands
    // alone on a fourteenth line. With a lone "\r" as the ending the whole file holds no line
    // feed.
    for (const std::string& line : lines) text += line + ending;
    return text;
}

// The text in what becomes the name of the test, so it must be unique within the suite and hold
// only letters, digits and underscores. The bytes are a std::string because the binary case
// contains zero bytes.
struct DoorFileCase {
    const char* what;
    std::string bytes;
    std::string first;
    std::string last;
    int level;
    int minutes;
};

// The fixture holds no state of its own; each case writes its file into a fresh scratch directory.
class DoorFile : public ::testing::TestWithParam<DoorFileCase> {};

TEST_P(DoorFile, GivesTheCallersValues) {
    const DoorFileCase& c = GetParam();
    testsupport::ScratchDirectory directory;
    // The name stays the same for all cases, so only the bytes decide the outcome. Whether a
    // problem was reported is not looked at here; DoorFileFormats checks that for a short file of
    // the same name.
    testsupport::WriteBytes(directory / "DORINFO1.DEF", c.bytes);
    const door::DoorInfo info = door::ReadDoorFile((directory / "DORINFO1.DEF").string());
    EXPECT_EQ(info.userFirstName, c.first);
    EXPECT_EQ(info.userLastName, c.last);
    EXPECT_EQ(info.securityLevel, c.level);
    EXPECT_EQ(info.minutesLeft, c.minutes);
}

// Fixes the names and the line ending for cases in which only the two numbers matter.
std::string DorinfoCrLf(const std::string& level, const std::string& minutes) {
    return Dorinfo("\r\n", "JOHN", "SMITH", level, minutes);
}

// Every byte value but the line feed, over and over: all of it lands on line 1.
const std::string Garbage = [] {
    std::string bytes;
    // 7919 is odd, so each run of 256 steps meets every byte value once. The 4096 steps make 16
    // such rounds, and dropping the 16 line feeds leaves 4080 bytes. The largest product, 4095 *
    // 7919, is about 32 million and fits an int.
    for (int i = 0; i < 4096; ++i) {
        const int byte = (i * 7919) % 256;
        if (byte != '\n') bytes.push_back(static_cast<char>(byte));
    }
    return bytes;
}();

INSTANTIATE_TEST_SUITE_P(
    Files, DoorFile,
    ::testing::Values(
        DoorFileCase{"crlf", DorinfoCrLf("30", "45"), "JOHN", "SMITH", 30, 45},
        DoorFileCase{"lf", Dorinfo("\n", "JOHN", "SMITH", "30", "45"), "JOHN", "SMITH", 30, 45},
        DoorFileCase{"eofMark", DorinfoCrLf("30", "45") + "\x1a", "JOHN", "SMITH", 30, 45},
        DoorFileCase{"blanksAround", Dorinfo("\r\n", "  JOHN ", " SMITH  ", "   30  ", " 45 "),
                     "JOHN", "SMITH", 30, 45},
        DoorFileCase{"letters", DorinfoCrLf("LEVEL", "MANY"), "JOHN", "SMITH", 0, 0},
        DoorFileCase{"halfUp", DorinfoCrLf("29.5", "59.5"), "JOHN", "SMITH", 30, 60},
        DoorFileCase{"halfDown", DorinfoCrLf("30.5", "58.5"), "JOHN", "SMITH", 30, 58},
        DoorFileCase{"top", DorinfoCrLf("32767", "32768"), "JOHN", "SMITH", 32767, 32767},
        DoorFileCase{"bottom", DorinfoCrLf("-32768", "-40000"), "JOHN", "SMITH", -32768, -32768},
        DoorFileCase{"exponent", DorinfoCrLf("1e9", "4.5E1"), "JOHN", "SMITH", 32767, 45},
        DoorFileCase{"shortFile", "A\nB\nC\nD\nE\nF\nANN\nLEE\n", "ANN", "LEE", 0, 0},
        DoorFileCase{"crAlone", Dorinfo("\r", "JOHN", "SMITH", "30", "45"), "", "", 0, 0},
        DoorFileCase{"empty", "", "", "", 0, 0}, DoorFileCase{"binary", Garbage, "", "", 0, 0}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(DoorFileLines, CrAloneGivesOneLongFirstLine) {
    testsupport::ScratchDirectory directory;
    testsupport::WriteBytes(directory / "D.DEF", "ONE\rTWO\rTHREE\r");
    const auto lines = door::ReadDoorLines((directory / "D.DEF").string());
    EXPECT_EQ(lines[1], "ONETWOTHREE");
    // Lines the file does not have must still be there as empty strings up to DoorInfoLineCount,
    // because callers index them without asking how long the file was.
    for (int i = 2; i <= door::DoorInfoLineCount; ++i) EXPECT_EQ(lines[i], "") << i;
}

TEST(DoorFileLines, TheEndOfFileMarkIsNotPartOfLine13AndTabsStay) {
    testsupport::ScratchDirectory directory;
    testsupport::WriteBytes(directory / "D.DEF",
                            "\t1 \n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\nLAST\x1a");
    const auto lines = door::ReadDoorLines((directory / "D.DEF").string());
    EXPECT_EQ(lines[1], "\t1");
    EXPECT_EQ(lines[13], "LAST");
}

TEST(DoorFileLines, LinesPastThe52ndAreNotKept) {
    testsupport::ScratchDirectory directory;
    std::string bytes = DorinfoCrLf("30", "45");
    for (int i = 14; i <= 1000; ++i) bytes += "MORE" + std::to_string(i) + "\r\n";
    testsupport::WriteBytes(directory / "D.DEF", bytes);
    const door::DoorInfo info = door::ReadDoorFile((directory / "D.DEF").string());
    EXPECT_EQ(info.lines[13], "-1");
    EXPECT_EQ(info.lines[52], "MORE52");
    EXPECT_EQ(info.lines.size(), 53u);
    EXPECT_EQ(info.securityLevel, 30);
}

TEST(DoorFileLines, AnEnormousLineIsKeptOnlyUpToItsLimit) {
    testsupport::ScratchDirectory directory;
    testsupport::WriteBytes(directory / "D.DEF", std::string(200000, 'X') + "\nSECOND\n");
    const auto lines = door::ReadDoorLines((directory / "D.DEF").string());
    EXPECT_EQ(lines[1], std::string(door::MaxDoorLineLength, 'X'));
    EXPECT_EQ(lines[2], "SECOND");
}

TEST(DoorFileLines, MissingFileOrADirectoryGivesNothing) {
    testsupport::ScratchDirectory directory;
    // The directory bears a door file's name, so checking that the path exists would not be enough
    // to tell that there is nothing to read.
    std::filesystem::create_directory(directory / "DORINFO1.DEF");
    for (const auto& path : {directory / "NONE.DEF", directory / "DORINFO1.DEF"}) {
        const door::DoorInfo info = door::ReadDoorFile(path.string());
        EXPECT_EQ(info.securityLevel, 0);
        EXPECT_EQ(info.minutesLeft, 0);
        EXPECT_EQ(info.userFirstName, "");
    }
}

// The number that ReadDoorNumber must give for a text; the text need not be a number as a whole.
struct NumberCase {
    const char* text;
    int value;
};

class DoorNumber : public ::testing::TestWithParam<NumberCase> {};

TEST_P(DoorNumber, IsTheLeadingDecimalNumberRoundedHalfToEvenAndHeldInRange) {
    // The text is added to the failure message because the test's name keeps only its letters and
    // digits.
    EXPECT_EQ(door::ReadDoorNumber(GetParam().text), GetParam().value) << GetParam().text;
}

// Leading blanks are skipped but a tab is not, and reading stops at the first character that does
// not fit: "12abc" gives 12 and "3 0" gives 3. An exponent without digits is ignored, so "1e" is
// 1. The value is rounded after the exponent is applied: "25e-1" is 2.5 and gives 2. Huge
// exponents end at a limit, except that "0e99999999999" stays 0.
INSTANTIATE_TEST_SUITE_P(
    Texts, DoorNumber,
    ::testing::Values(NumberCase{"30", 30}, NumberCase{"  30", 30}, NumberCase{"", 0},
                      NumberCase{"abc", 0}, NumberCase{"-", 0}, NumberCase{".", 0},
                      NumberCase{"12abc", 12}, NumberCase{"+7", 7}, NumberCase{"0.5", 0},
                      NumberCase{"1.5", 2}, NumberCase{"2.5", 2}, NumberCase{".5", 0},
                      NumberCase{"-1.5", -2}, NumberCase{"-0.5", 0}, NumberCase{"5.50001", 6},
                      NumberCase{"5.4999", 5}, NumberCase{"1e", 1}, NumberCase{"1e+2", 100},
                      NumberCase{"2.5e1", 25}, NumberCase{"25e-1", 2}, NumberCase{"1e-5", 0},
                      NumberCase{"32767.4", 32767}, NumberCase{"32767.5", 32767},
                      NumberCase{"-32768.5", -32768}, NumberCase{"99999999999999999999", 32767},
                      NumberCase{"9e99999999999", 32767}, NumberCase{"-9e99999999999", -32768},
                      NumberCase{"0e99999999999", 0}, NumberCase{"\t30", 0}, NumberCase{"3 0", 3}),
    [](const auto& info) {
        // Texts such as "30" and "  30" have the same letters and digits, so the index is what
        // keeps the names unique, which GoogleTest requires.
        return "Case" + std::to_string(info.index) + "_" +
               testsupport::LettersAndDigits(info.param.text);
    });

TEST(Door32, RealNameLevelAndMinutesComeFromLines6To9) {
    testsupport::ScratchDirectory directory;
    testsupport::WriteBytes(directory / "door32.sys",
                            "2\r\n7\r\n38400\r\nSOME BBS 1.0\r\n12\r\nJane Q Public\r\nJQ\r\n"
                            "30.5\r\n58.5\r\n1\r\n3\r\n");
    const door::DoorInfo info = door::ReadDoorFile((directory / "door32.sys").string());
    EXPECT_EQ(info.userFirstName, "Jane");
    EXPECT_EQ(info.userLastName, "Q Public");
    EXPECT_EQ(info.securityLevel, 30);
    EXPECT_EQ(info.minutesLeft, 58);
}

TEST(DoorFilePlace, EachPartOfThePathIsFoundWithoutRegardToCase) {
    testsupport::ScratchDirectory directory;
    std::filesystem::create_directory(directory / "RBBS");
    testsupport::WriteBytes(directory / "RBBS" / "dorinfo1.def", DorinfoCrLf("31", "5"));
    // Both the directory and the file are written in a different case from the ones on disk, so
    // matching the last part alone would not find the file.
    const std::string wanted = (directory / "rbbs" / "DORINFO1.DEF").string();
    EXPECT_EQ(door::FindIgnoringCase(wanted), (directory / "RBBS" / "dorinfo1.def").string());
    EXPECT_EQ(door::ReadDoorFile(door::FindIgnoringCase(wanted)).securityLevel, 31);
    // A relative path is looked up from the current directory, which the scratch directory has
    // become, and the result stays relative.
    EXPECT_EQ(door::FindIgnoringCase("rbbs/Dorinfo1.Def"), "RBBS/dorinfo1.def");
    // An empty setting means the default door file, and that path goes through the same search.
    EXPECT_EQ(door::DoorFilePath(""), door::FindIgnoringCase(door::DefaultDoorFile));
}

TEST(DoorFilePlace, OfflineTheFileIsNeverRead) {
    testsupport::ScratchDirectory directory;
    testsupport::WriteBytes(directory / "DORINFO1.DEF", DorinfoCrLf("99", "99"));
    const std::string doorFile = (directory / "DORINFO1.DEF").string();
    // The caller is shared by the whole test program. It is cleared first, so a level of 0 after
    // the off-line call shows that nothing was read and not what an earlier test left behind.
    door::State.caller = door::DoorInfo{};
    screen::State.currentRunMode = screen::RunMode::Offline;
    door::ReadDoorInfo(doorFile);
    EXPECT_EQ(door::State.caller.securityLevel, 0);
    // The same call on the same file now gives 99, which shows that the run mode alone held it
    // back before.
    screen::State.currentRunMode = screen::RunMode::Online;
    door::ReadDoorInfo(doorFile);
    EXPECT_EQ(door::State.caller.securityLevel, 99);
    // Both globals are put back for the tests that follow. The checks above are EXPECTs, so a
    // failing one does not skip these lines.
    screen::State.currentRunMode = screen::RunMode::Offline;
    door::State.caller = door::DoorInfo{};
}

}  // namespace

namespace {

using testsupport::DoorSys;

// Here the file name is part of the case, since the name decides how the lines are read. The
// problem holds only the words after the path, because the scratch directory's path is not known
// until the case runs.
struct FormatCase {
    const char* file;
    std::string bytes;
    std::string first;
    std::string last;
    int level;
    int minutes;
    int node;
    door::Graphics graphics;
    std::string problem;  // empty: none
};

class DoorFileFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(DoorFileFormats, GiveTheCallersValues) {
    const FormatCase& c = GetParam();
    testsupport::ScratchDirectory directory;
    testsupport::WriteBytes(directory / c.file, c.bytes);
    const std::string path = (directory / c.file).string();
    const door::DoorInfo info = door::ReadDoorFile(path);
    EXPECT_EQ(info.userFirstName, c.first);
    EXPECT_EQ(info.userLastName, c.last);
    EXPECT_EQ(info.securityLevel, c.level);
    EXPECT_EQ(info.minutesLeft, c.minutes);
    EXPECT_EQ(info.node, c.node);
    EXPECT_EQ(info.graphics, c.graphics);
    // With no problem expected the text must be empty; otherwise the sentence is put together with
    // the path of this run and compared whole.
    EXPECT_EQ(testsupport::ProblemText(info.problem),
              c.problem.empty() ? "" : "the door file " + path + " " + c.problem);
    // A file that was read but is not what its name says is bad data.
    if (info.problem) {
        EXPECT_EQ(info.problem->kind, platform::ProblemKind::BadData);
    }
}

using door::Graphics;
// Shared by the cases whose lines do not fit the format that their name promises. In each of them
// the expected level is 0, whatever else could be read.
const std::string NotItsLines =
    "does not have the lines of its format; the caller has security "
    "level 0";

INSTANTIATE_TEST_SUITE_P(
    Files, DoorFileFormats,
    ::testing::Values(
        FormatCase{"DOOR.SYS", DoorSys("COM1:", "3", "Rick Greer", "110", "126", "GR"), "Rick",
                   "Greer", 110, 126, 3, Graphics::Ansi, ""},
        FormatCase{"door.sys", DoorSys("COM0:", "12", "Ann  Marie Lee", "29", "5", "NG"), "Ann",
                   "Marie Lee", 29, 5, 12, Graphics::Plain, ""},
        FormatCase{"Door.Sys", DoorSys("COM2:", "1", "Pat", "30.5", "59.5", "7E", 31), "Pat", "",
                   30, 60, 1, Graphics::Plain, ""},
        FormatCase{"DOOR.SYS", DoorSys("COM1:", "2", "Al Bo", "50", "9", "RIP"), "Al", "Bo", 50, 9,
                   2, Graphics::Ansi, ""},
        FormatCase{"DOOR.SYS", DoorSys("COM1:", "2", "Al Bo", "50", "9", "??"), "Al", "Bo", 50, 9,
                   2, Graphics::Unknown, ""},
        // A DORINFO1.DEF under the name DOOR.SYS: line 1 names no port.
        FormatCase{"DOOR.SYS",
                   "BOARD\r\nSYSOP\r\nNAME\r\nCOM1\r\n2400\r\n0\r\nMARY\r\nJONES\r\nSALEM\r\n1\r\n"
                   "99\r\n45\r\n-1\r\n",
                   "1", "", 0, 0, 0, Graphics::Unknown, NotItsLines},
        FormatCase{"DOOR.SYS", DoorSys("COM1:", "2", "Al Bo", "HIGH", "9", "GR"), "Al", "Bo", 0, 9,
                   2, Graphics::Ansi, NotItsLines},
        FormatCase{"DOOR.SYS", "COM1:\r\n38400\r\n8\r\n1\r\n", "", "", 0, 0, 1, Graphics::Unknown,
                   NotItsLines},
        FormatCase{"DORINFO3.DEF",
                   "BOARD\r\nSYSOP\r\nNAME\r\nCOM1\r\n2400\r\n0\r\nMARY\r\nJONES\r\nSALEM\r\n0\r\n"
                   "31\r\n45\r\n-1\r\n",
                   "MARY", "JONES", 31, 45, 3, Graphics::Plain, ""},
        FormatCase{"dorinfo.12",
                   "BOARD\r\nSYSOP\r\nNAME\r\nCOM1\r\n2400\r\n0\r\nMARY\r\nJONES\r\nSALEM\r\n1\r\n"
                   "31\r\n45\r\n-1\r\n",
                   "MARY", "JONES", 31, 45, 12, Graphics::Ansi, ""},
        // A node beyond 1 to 9999, in the name or on the node line, is none.
        FormatCase{"DORINFO12345.DEF",
                   "BOARD\r\nSYSOP\r\nNAME\r\nCOM1\r\n2400\r\n0\r\nMARY\r\nJONES\r\nSALEM\r\n0\r\n"
                   "31\r\n45\r\n-1\r\n",
                   "MARY", "JONES", 31, 45, 0, Graphics::Plain, ""},
        FormatCase{"DORINFO9999.DEF",
                   "BOARD\r\nSYSOP\r\nNAME\r\nCOM1\r\n2400\r\n0\r\nMARY\r\nJONES\r\nSALEM\r\n0\r\n"
                   "31\r\n45\r\n-1\r\n",
                   "MARY", "JONES", 31, 45, 9999, Graphics::Plain, ""},
        FormatCase{"DOOR.SYS", DoorSys("COM1:", "10000", "Al Bo", "50", "9", "GR"), "Al", "Bo", 50,
                   9, 0, Graphics::Ansi, ""},
        FormatCase{"DOOR.SYS", DoorSys("COM1:", "-3", "Al Bo", "50", "9", "GR"), "Al", "Bo", 50, 9,
                   0, Graphics::Ansi, ""},
        FormatCase{"DORINFO1.DEF", "A\nB\nC\nD\nE\nF\nANN\nLEE\n", "ANN", "LEE", 0, 0, 1,
                   Graphics::Unknown, NotItsLines},
        FormatCase{"DOOR32.SYS",
                   // The emulation is line 10 (0 ASCII), not line 5, the user record's place.
                   "2\r\n7\r\n38400\r\nSOME BBS 1.0\r\n12\r\nJane Q Public\r\nJQ\r\n35\r\n20\r\n"
                   "0\r\n4\r\n",
                   "Jane", "Q Public", 35, 20, 4, Graphics::Plain, ""},
        FormatCase{"DOOR32.SYS",
                   "2\r\n7\r\n38400\r\nSOME BBS 1.0\r\n0\r\nJane Q Public\r\nJQ\r\n35\r\n20\r\n"
                   "1\r\n4\r\n",
                   "Jane", "Q Public", 35, 20, 4, Graphics::Ansi, ""},
        FormatCase{"DOOR32.SYS",
                   "2\r\n7\r\n38400\r\nSOME BBS 1.0\r\n1\r\nJane Q Public\r\nJQ\r\nLOTS\r\n20\r\n"
                   "1\r\n4\r\n",
                   "Jane", "Q Public", 0, 20, 4, Graphics::Ansi, NotItsLines},
        // Of a name no board uses: read as a DORINFO1.DEF, as always.
        FormatCase{"CALLER.TXT",
                   "BOARD\r\nSYSOP\r\nNAME\r\nCOM1\r\n2400\r\n0\r\nMARY\r\nJONES\r\nSALEM\r\n1\r\n"
                   "31\r\n45\r\n-1\r\n",
                   "MARY", "JONES", 31, 45, 0, Graphics::Ansi,
                   "is not named DORINFO<n>.DEF, DOOR.SYS or DOOR32.SYS; it is read as a "
                   "DORINFO1.DEF"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(DoorFileFormats, AFileThatCannotBeReadIsSaidToBeSo) {
    testsupport::ScratchDirectory directory;
    std::filesystem::create_directory(directory / "DOOR.SYS");
    // The first path does not exist and the second is a directory. Both must give the same report,
    // whichever format the name stands for.
    for (const auto& path : {directory / "DORINFO1.DEF", directory / "DOOR.SYS"}) {
        const door::DoorInfo info = door::ReadDoorFile(path.string());
        EXPECT_EQ(info.securityLevel, 0);
        EXPECT_EQ(
            testsupport::ProblemText(info.problem),
            "the door file " + path.string() + " cannot be read; the caller has security level 0");
        // The kind is read through info.problem, so the test has to stop here if there is none.
        // InputOutput sets this case apart from BadData, which is for a file that was read but
        // does not fit.
        ASSERT_TRUE(info.problem);
        EXPECT_EQ(info.problem->kind, platform::ProblemKind::InputOutput);
    }
}

TEST(DoorFileFormats, AreToldApartByTheNameInAnyCase) {
    struct Case {
        const char* path;
        door::DoorFileFormat format;
    };
    // None of these files exists, so the answer rests on the path's text. Only the last part
    // counts, which makes "/bbs/DOOR.SYS/x" unknown, and it must match to its end, which rules out
    // DOOR.SYS.BAK. A DORINFO name without a node is still of that format.
    const Case cases[] = {
        {"/bbs/DOOR.SYS", door::DoorFileFormat::DoorSys},
        {"door.sys", door::DoorFileFormat::DoorSys},
        {"/bbs/node2/Door32.Sys", door::DoorFileFormat::Door32},
        {"/rbbs/DORINFO1.DEF", door::DoorFileFormat::Dorinfo},
        {"dorinfo12.def", door::DoorFileFormat::Dorinfo},
        {"DORINFO.DEF", door::DoorFileFormat::Dorinfo},
        {"DORINFO.3", door::DoorFileFormat::Dorinfo},
        {"DOOR.SYS.BAK", door::DoorFileFormat::Unknown},
        {"/bbs/DOOR.SYS/x", door::DoorFileFormat::Unknown},
        {"CHAIN.TXT", door::DoorFileFormat::Unknown},
    };
    for (const Case& c : cases) EXPECT_EQ(door::FormatOfDoorFile(c.path), c.format) << c.path;
}

// A DORINFO file keeps no node of its own: the node is the one its name gives, past node 9 as
// boards of more than nine nodes write it (0 for node 10, then letters from node 11).
TEST(DoorFileFormats, ADorinfoFileHasTheNodeOfItsName) {
    struct Case {
        const char* name;
        int node;
    };
    // A single letter counts on from 10 in either case: a is 11 and z, the 26th, is 36. A lone 0
    // means 10, but 00 and aa name no node and give 0. Two digits are read as a plain number, so
    // 10 and 12 stand for themselves.
    const Case cases[] = {
        {"DORINFO1.DEF", 1},  {"DORINFO9.DEF", 9},   {"DORINFO0.DEF", 10},  {"dorinfo0.def", 10},
        {"DORINFOa.DEF", 11}, {"DORINFOA.DEF", 11},  {"DORINFOb.DEF", 12},  {"DORINFOz.DEF", 36},
        {"DORINFOZ.def", 36}, {"DORINFO10.DEF", 10}, {"DORINFO12.DEF", 12}, {"DORINFO.3", 3},
        {"DORINFO.DEF", 0},   {"DORINFO_.DEF", 0},   {"DORINFOaa.DEF", 0},  {"DORINFO00.DEF", 0},
    };
    for (const Case& c : cases) {
        // A directory for each name keeps names that differ only in case, such as DORINFOa.DEF and
        // DORINFOA.DEF, from lying side by side.
        testsupport::ScratchDirectory directory;
        testsupport::WriteBytes(directory / c.name, Dorinfo("\r\n", "ANN", "LEE", "30", "45"));
        EXPECT_EQ(door::ReadDoorFile((directory / c.name).string()).node, c.node) << c.name;
    }
}

}  // namespace
