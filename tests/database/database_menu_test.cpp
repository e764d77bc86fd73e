// Screen tests of the database menu on the headless backend: the box and its lines, the
// highlight and its wrap-around, both wordings of the prompt in both run modes, the typo
// message, the requester line, and opening a database.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "database/catalog.h"
#include "database/listing_files.h"
#include "mkdb/sample_listings.h"
#include "platform/system/files.h"
#include "screen/clock.h"
#include "support/case_names.h"
#include "support/headless_run.h"
#include "support/key_names.h"
#include "support/listing_fixture.h"
#include "support/screen_colours.h"

namespace {

using platform::keyboard::Key;

// The filler lines a board shows when its operator has set none, 77 columns each.
const std::string OfflineFiller =
    "      More listing databases are available from your listing service.        ";
const std::string OnlineFiller =
    "      More homes for sale can be found in the file section of this board.    ";

using testsupport::Attribute;
using testsupport::RunHasAttribute;
using testsupport::RunHeadless;
using testsupport::Text;

using testsupport::colours::Title, testsupport::colours::Select, testsupport::colours::Subdued,
    testsupport::colours::Prompt, testsupport::colours::Normal;
using testsupport::keys::Esc, testsupport::keys::Enter, testsupport::keys::Up,
    testsupport::keys::Down;

// Three databases with recognisable headers.
void WriteThreeDatabases(const testsupport::ScratchDirectory& directory) {
    // The names are in alphabetical order and the homes count grows by two, so the menu rows 4, 5
    // and 6 stand for databases of 3, 5 and 7 homes. Each count and name differs, so a line filled
    // from another entry's header would be noticed.
    const char* names[] = {"ALPHA", "BRAVO", "CHARLIE"};
    int homes = 3;
    for (const char* name : names) {
        mkdb::ListingHeader header;
        header.databaseDescription = std::string(name) +
                                     " homes for the test, a description "
                                     "that runs on past forty-seven characters";
        header.requesterName = std::string("Requester ") + name;
        testsupport::WriteDatabase(directory.Path(), name, testsupport::MakeHomes(homes), header);
        homes += 2;
    }
}

// Setting the display here means the colour question needs no answer, so a single key, the opening
// screen's, comes before the menu.
frame::Settings Offline() {
    frame::Settings settings;
    settings.display = frame::DisplayChoice::Color;
    return settings;
}

// The display is left at its default, unlike in Offline(), so the run asks about colour first and
// RunMenu() has to put a 'y' in front.
frame::Settings Online() {
    frame::Settings settings;
    settings.runMode = frame::RunMode::Online;
    return settings;
}

// The keys: the opening screen's (and on-line the access screen's), then `menuKeys`, then ESC to
// leave.
testsupport::HeadlessRun RunMenu(const frame::Settings& settings, std::vector<Key> menuKeys) {
    // Each entry of atKeyWaits is the screen as it stood when the run waited for input, so the
    // keys sent here fix the indexes the tests use. Off-line the opening screen is 0 and the menu
    // 1; on-line the colour question is 0, the opening screen 1, the access screen 2 and the menu
    // 3. The screen after the first menu key is thus 2 off-line and 4 on-line. Adding a key before
    // the menu shifts them all.
    std::vector<Key> keys;
    keys.push_back(Key::Char('x'));
    // On-line: the colour answer before, the access screen's key after the opening screen.
    if (settings.runMode == frame::RunMode::Online)
        keys.insert(keys.begin(), Key::Char('y')), keys.push_back(Key::Char('x'));
    keys.insert(keys.end(), menuKeys.begin(), menuKeys.end());
    // Without this last ESC the run would have no key left with which to leave the menu. A test
    // that opens a database must therefore send its own ESC for the main menu first.
    keys.push_back(Esc);
    return RunHeadless(settings, keys);
}

// Rows 4 to 18 are the box's fifteen entry lines. A row counts only if it has both the arrow at
// column 30 and the highlight colour at column 2. The result is the first such row, or 0 if there
// is none, which no expected row equals.
int HighlightedRow(const platform::ScreenSnapshot& screen) {
    for (int row = 4; row <= 18; ++row) {
        if (Text(screen, row, 30, 2) == "->" && Attribute(screen, row, 2) == Select) return row;
    }
    return 0;
}

TEST(DatabaseMenu, DrawsTheBoxWithOneLinePerDatabaseAndFillerBelow) {
    testsupport::ScratchDirectory directory;
    WriteThreeDatabases(directory);
    const auto run = RunMenu(Offline(), {});
    EXPECT_EQ(run.status, 0);
    // This is an ASSERT because the next line indexes the second screen. Two keys were sent, one
    // for the opening screen and one ESC, and each answers one wait.
    ASSERT_EQ(run.atKeyWaits.size(), 2u);
    const auto& menu = run.atKeyWaits[1];
    EXPECT_EQ(Text(menu, 1, 1, 79), "\xDA" + std::string(77, '\xC4') + "\xBF");
    // The literal is split after \xB3 because a hex escape takes in every hex digit that follows,
    // and the D and a of "Database" are hex digits.
    const std::string heading =
        "\xB3"
        "Database     Homes  Date      Description Of Database                        \xB3";
    // Only 68 of the 79 columns are compared here, since the clock is drawn over columns 69 to 78;
    // the border at column 79 is checked on its own.
    EXPECT_EQ(Text(menu, 2, 1, 68), heading.substr(0, 68));
    EXPECT_EQ(Text(menu, 2, 79, 1), "\xB3");
    EXPECT_EQ(
        Text(menu, 3, 1, 79),
        "\xB3------------ -----  --------  -----------------------------------------------\xB3");
    // Entry line: name (12), blank, homes (5), two blanks, date (8), two blanks, description.
    const std::string line4 = Text(menu, 4, 2, 77);
    // The text starts at screen column 2, so index i is column i + 2. The name takes indexes 0 to
    // 11, a blank 12, the homes 13 to 17, and after two blanks the date starts at 20. Index 22 is
    // then the slash after the date's first two characters, and the description starts at 30,
    // which is column 32.
    EXPECT_EQ(line4.substr(0, 12), "ALPHA.HMS   ");
    EXPECT_EQ(line4.substr(12, 8), "     3  ");
    EXPECT_EQ(line4[22], '/');
    EXPECT_EQ(line4.substr(30, 47), "ALPHA homes for the test, a description that ru");
    EXPECT_EQ(Text(menu, 5, 2, 18), "BRAVO.HMS        5");
    EXPECT_EQ(Text(menu, 6, 2, 12), "CHARLIE.HMS ");
    EXPECT_EQ(Text(menu, 4, 1, 1), "\xB3");
    EXPECT_EQ(Text(menu, 4, 79, 1), "\xB3");
    // Three entries use rows 4 to 6, which leaves the twelve rows down to 18 for the filler.
    for (int row = 7; row <= 18; ++row) {
        EXPECT_EQ(Text(menu, row, 2, 77), OfflineFiller) << row;
    }
    EXPECT_EQ(Text(menu, 19, 1, 79), "\xC0" + std::string(77, '\xC4') + "\xD9");
    // Highlight on entry 1, "->" in the title colour, the rest of the box in normal text.
    EXPECT_TRUE(RunHasAttribute(menu, 4, 2, 28, Select));
    // The arrow at columns 30 and 31 sits in the gap between date and description and splits the
    // highlight in two: columns 2 to 29, and 32 to 78.
    EXPECT_TRUE(RunHasAttribute(menu, 4, 32, 47, Select));
    EXPECT_TRUE(RunHasAttribute(menu, 4, 30, 2, Title));
    EXPECT_EQ(Attribute(menu, 5, 2), Normal);
    // The clock at row 2, columns 69 to 78, red on black, a second ahead of 10:30:00.
    EXPECT_EQ(Text(menu, 2, 69, 10), "10:30:01am");
    EXPECT_TRUE(RunHasAttribute(menu, 2, 69, 10, 0x04));
    // Prompt lines, arrow wording off-line.
    EXPECT_EQ(
        Text(menu, 20, 1, 80),
        "   Press \x18 \x19 to select a database, ENTER to use, or ESC to return to the DOS    ");
    EXPECT_EQ(Attribute(menu, 20, 1), Subdued);
    // These columns are the keys named in the prompt: the two arrows at 10 and 12, ENTER at 36 to
    // 40 and ESC at 53 to 55. They stand out in the title colour against the subdued words around
    // them.
    for (int column : {10, 12, 36, 37, 38, 39, 40, 53, 54, 55}) {
        EXPECT_EQ(Attribute(menu, 20, column), Title) << column;
    }
    EXPECT_EQ(Text(menu, 22, 20, 40), "(Press T to toggle between command sets)");
    // The text starts at column 20, so the T is at 27 and the blank before it at 26.
    EXPECT_EQ(Attribute(menu, 22, 27), Title);
    EXPECT_EQ(Attribute(menu, 22, 26), Subdued);
    // Row 23 holds the requester line in on-line runs and has to stay blank off-line.
    EXPECT_EQ(Text(menu, 23, 1, 80), std::string(80, ' '));
    EXPECT_FALSE(menu.cursor.visible);
    EXPECT_EQ(menu.cursor.row, 23);
}

TEST(DatabaseMenu, FifteenDatabasesFillTheBoxWithoutFiller) {
    testsupport::ScratchDirectory directory;
    // Adding 100 gives every number three digits, so D101 to D115 sort the same way by name as by
    // number. With plain numbers D10 would come before D2 and the last row would show another
    // name.
    for (int i = 1; i <= 15; ++i) {
        testsupport::WriteDatabase(directory.Path(), "D" + std::to_string(100 + i),
                                   testsupport::MakeHomes(1));
    }
    const auto run = RunMenu(Offline(), {Up});
    const auto& menu = run.atKeyWaits[2];
    EXPECT_EQ(Text(menu, 18, 2, 12), "D115.HMS    ");
    // Up from the first entry wraps to the last one, which with fifteen entries is the bottom
    // line, 3 + 15 = 18.
    EXPECT_EQ(HighlightedRow(menu), 18);
    EXPECT_EQ(Text(menu, 19, 1, 1), "\xC0");
}

// The keys are pressed in the menu of three databases, where the highlight starts on row 4 and can
// only stand on rows 4 to 6.
struct MoveCase {
    std::vector<Key> keys;
    int expectedRow;
};

class MenuMoves : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MenuMoves, MoveTheHighlightWithWrapAround) {
    testsupport::ScratchDirectory directory;
    WriteThreeDatabases(directory);
    const auto run = RunMenu(Offline(), GetParam().keys);
    // The final screen is taken after RunMenu()'s closing ESC, so the test also relies on the menu
    // still being on the screen when the run ends.
    const auto& after = run.final;
    EXPECT_EQ(HighlightedRow(after), GetParam().expectedRow);
    // Exactly one line is highlighted.
    int highlighted = 0;
    // HighlightedRow() stops at its first match, so a lower line left highlighted by mistake would
    // escape it. Each comparison adds 1 when true.
    for (int row = 4; row <= 6; ++row) highlighted += Attribute(after, row, 2) == Select;
    EXPECT_EQ(highlighted, 1);
}

// Up, Up, Down goes from row 4 to 6, 5 and back to 6, and three times d goes 5, 6 and round to 4.
// In the last case U moves to row 6 and T, which only changes the prompt's wording, must leave the
// highlight there. Capital and small letters are both used because either has to work.
INSTANTIATE_TEST_SUITE_P(
    Keys, MenuMoves,
    ::testing::Values(MoveCase{{}, 4}, MoveCase{{Up}, 6}, MoveCase{{Key::Char('u')}, 6},
                      MoveCase{{Down}, 5}, MoveCase{{Key::Char('D'), Key::Char('d')}, 6},
                      MoveCase{{Key::Char('d'), Key::Char('d'), Key::Char('d')}, 4},
                      MoveCase{{Up, Up, Down}, 6}, MoveCase{{Key::Char('U'), Key::Char('T')}, 6}),
    [](const auto& info) {
        // googletest wants names that are unique within the suite and made of letters, digits and
        // underscores, so the keys are spelled out and the row added.
        return testsupport::KeysName(info.param.keys) + "_Row" +
               std::to_string(info.param.expectedRow);
    });

// With one entry the first is also the last, so wrapping in either direction has to land on row 4
// again.
TEST(DatabaseMenu, ASingleDatabaseStaysHighlightedBothWays) {
    testsupport::ScratchDirectory directory;
    testsupport::WriteDatabase(directory.Path(), "ONLY", testsupport::MakeHomes(1));
    for (Key key : {Up, Down}) {
        const auto run = RunMenu(Offline(), {key});
        EXPECT_EQ(HighlightedRow(run.final), 4);
    }
}

TEST(DatabaseMenu, TSwitchesTheWordingAndBack) {
    testsupport::ScratchDirectory directory;
    WriteThreeDatabases(directory);
    // The first T gives the letters on screen 2 and the second, a small one, brings the arrows
    // back on screen 3.
    const auto run = RunMenu(Offline(), {Key::Char('T'), Key::Char('t')});
    const auto& letters = run.atKeyWaits[2];
    EXPECT_EQ(Text(letters, 20, 1, 80),
              "  Press <U>p <D>own to select database, ENTER to use, or Go <B>ack to the DOS   ");
    // The columns are the letters U, D and B inside their brackets and both ends of ENTER; the
    // brackets themselves stay subdued, as column 11 shows.
    for (int column : {10, 15, 41, 45, 62}) EXPECT_EQ(Attribute(letters, 20, column), Title);
    EXPECT_EQ(Attribute(letters, 20, 11), Subdued);
    EXPECT_EQ(HighlightedRow(letters), 4);
    const auto& arrows = run.atKeyWaits[3];
    EXPECT_EQ(Text(arrows, 20, 1, 34), "   Press \x18 \x19 to select a database,");
}

TEST(DatabaseMenu, UnknownKeysAndEscapeSequencesGiveTheTypoMessage) {
    testsupport::ScratchDirectory directory;
    WriteThreeDatabases(directory);
    for (const std::vector<Key>& typo : {std::vector<Key>{Key::Char('x')},
                                         std::vector<Key>{Esc, Key::Char('['), Key::Char('A')}}) {
        std::vector<Key> keys = typo;
        keys.push_back(Key::Char('k'));  // acknowledges the message
        const auto run = RunMenu(Offline(), keys);
        // Both cases give four waits: opening screen, menu, message, menu again. The three keys
        // ESC, [ and A count as one wait, so the menu takes the sequence as a single unknown
        // command and not as an ESC that leaves it.
        ASSERT_EQ(run.atKeyWaits.size(), 4u);
        const auto& message = run.atKeyWaits[2];
        EXPECT_EQ(Text(message, 21, 12, 56),
                  "Hmmmm, was that a typo? I didn't recognize that command.");
        EXPECT_EQ(Attribute(message, 21, 12), Title);
        EXPECT_EQ(Text(message, 22, 20, 40), "       Press any key to continue        ");
        EXPECT_TRUE(RunHasAttribute(message, 22, 27, 25, Prompt));
        EXPECT_EQ(message.cursor.row, 23);
        EXPECT_EQ(message.cursor.column, 44);
        const auto& back = run.atKeyWaits[3];
        // Acknowledging the message must blank its row, bring back the hint on row 22 that it had
        // covered and leave the highlight where it was.
        EXPECT_EQ(Text(back, 21, 1, 80), std::string(80, ' '));
        EXPECT_EQ(Text(back, 22, 20, 40), "(Press T to toggle between command sets)");
        EXPECT_EQ(HighlightedRow(back), 4);
        EXPECT_EQ(run.status, 0);
    }
}

TEST(DatabaseMenu, OnlineUsesLettersBbsWordingAndTheRequesterLine) {
    testsupport::ScratchDirectory directory;
    WriteThreeDatabases(directory);
    const auto run = RunMenu(Online(), {Key::Char('D'), Key::Char('T')});
    // Screen 3 is the untouched menu, 4 follows the D and 5 the T. On-line the wording starts with
    // the letters, so one T leads to the arrows, the reverse of an off-line run.
    const auto& menu = run.atKeyWaits[3];
    EXPECT_EQ(Text(menu, 20, 1, 80),
              "  Press <U>p <D>own to select database, ENTER to use, or Go <B>ack to the BBS   ");
    EXPECT_EQ(Text(menu, 23, 17, 27), "This database requested by ");
    EXPECT_EQ(Text(menu, 23, 44, 20), "Requester ALPHA     ");
    EXPECT_EQ(Attribute(menu, 23, 17), Title);
    EXPECT_TRUE(RunHasAttribute(menu, 23, 44, 20, Prompt));
    for (int row = 7; row <= 18; ++row) {
        EXPECT_EQ(Text(menu, row, 2, 77), OnlineFiller) << row;
    }
    // Moving down has to redraw the name for the new entry. The name field is 20 columns wide, so
    // "Requester BRAVO" is followed by five blanks.
    EXPECT_EQ(Text(run.atKeyWaits[4], 23, 44, 20), "Requester BRAVO     ");
    EXPECT_EQ(
        Text(run.atKeyWaits[5], 20, 1, 80),
        "   Press \x18 \x19 to select a database, ENTER to use, or ESC to return to the BBS    ");
}

TEST(DatabaseMenu, OfflineReadsNoRequester) {
    testsupport::ScratchDirectory directory;
    WriteThreeDatabases(directory);
    RunMenu(Offline(), {});
    // The catalog is global and keeps its contents after the run; its entries count from 1. The
    // file's header does name "Requester ALPHA", so an empty string shows that it was not read.
    EXPECT_EQ(database::State.databaseCatalog.entries[1].RequestedBy, "");
}

TEST(DatabaseMenu, EnterOpensTheMainMenuAndLeavingItBringsTheMenuBackOnTheSameDatabase) {
    testsupport::ScratchDirectory directory;
    WriteThreeDatabases(directory);
    // The ESC given here leaves the main menu and the one RunMenu() adds leaves the database menu.
    // Screen 2 follows Down, 3 is the main menu and 4 the database menu again.
    const auto run = RunMenu(Offline(), {Down, Enter, Esc});
    ASSERT_EQ(run.atKeyWaits.size(), 5u);
    EXPECT_EQ(Text(run.atKeyWaits[3], 2, 14, 10), "10:30:01am");
    EXPECT_EQ(Text(run.atKeyWaits[3], 4, 51, 27), "Search Database For Matches");
    const auto& again = run.atKeyWaits[4];
    // Row 5 is the second database, so the menu kept its place and did not start again at the top.
    EXPECT_EQ(HighlightedRow(again), 5);
    EXPECT_EQ(Text(again, 2, 69, 10), "10:30:01am");
    EXPECT_FALSE(database::ListingFilesOpen());
    EXPECT_EQ(platform::files::OpenFileCount(), 0);
    EXPECT_EQ(run.status, 0);
}

TEST(DatabaseMenu, AMissingIndexFileIsReportedAndTheMenuGoesOn) {
    testsupport::ScratchDirectory directory;
    testsupport::WriteHomeFile(directory.Path(), "LONELY.HMS", testsupport::MakeHomes(2));
    const auto run = RunMenu(Offline(), {Enter, Key::Char('k')});
    ASSERT_EQ(run.atKeyWaits.size(), 4u);
    const auto& message = run.atKeyWaits[2];
    // Only the missing file's name is looked for, so the rest of the message may be reworded
    // without breaking the test.
    EXPECT_NE(Text(message, 21, 1, 80).find("LONELY.DAT"), std::string::npos);
    EXPECT_EQ(Text(message, 22, 27, 25), "Press any key to continue");
    EXPECT_TRUE(RunHasAttribute(message, 22, 27, 25, Prompt));
    const auto& back = run.atKeyWaits[3];
    EXPECT_EQ(Text(back, 21, 1, 80), std::string(80, ' '));
    EXPECT_EQ(Text(back, 22, 20, 40), "(Press T to toggle between command sets)");
    EXPECT_EQ(HighlightedRow(back), 4);
    // The home file exists and only its index is missing, so a failed opening must not leave the
    // home file open.
    EXPECT_EQ(platform::files::OpenFileCount(), 0);
}

TEST(DatabaseMenu, HomeFilesPairWithTheirIndexWhateverTheLetterCase) {
    testsupport::ScratchDirectory directory;
    testsupport::WriteHomeFile(directory.Path(), "north.hms", testsupport::MakeHomes(2));
    testsupport::WriteIndexFile(directory.Path(), "NORTH.DAT", testsupport::MakeHomes(2));
    const auto run = RunMenu(Offline(), {Enter, Esc});
    // Four waits also occur when an opening fails and its message is acknowledged, so the count
    // alone proves little; the main menu's text on screen 2 decides.
    ASSERT_EQ(run.atKeyWaits.size(), 4u);
    EXPECT_EQ(Text(run.atKeyWaits[1], 4, 2, 12), "north.hms   ");
    // No error message: the main menu came up.
    EXPECT_EQ(Text(run.atKeyWaits[2], 4, 51, 27), "Search Database For Matches");
}

// A name too long for the name field is listed under its short name, a UTF-8 name in code
// page 437 (\x90 is É); both open their own home and index files.
TEST(DatabaseMenu, LongAndUtf8NamesAreListedUnderTheirShownNamesAndOpen) {
    testsupport::ScratchDirectory directory;
    testsupport::WriteDatabase(directory.Path(), "LONGERNAME", testsupport::MakeHomes(1));
    testsupport::WriteDatabase(directory.Path(), "SHORT", testsupport::MakeHomes(1));
    testsupport::WriteDatabase(directory.Path(), "CAF\xC3\x89", testsupport::MakeHomes(1));
    // ENTER alone opens the first entry, the UTF-8 name; the second run goes Down once to open the
    // one listed under a short name.
    const auto first = RunMenu(Offline(), {Enter, Esc});
    // The run has filled the global catalog, and it is read before the second run uses it again.
    // LONGERNAME.HMS has 14 characters against the field's 12, so it appears as its first six
    // letters and ~1.
    ASSERT_EQ(database::State.databaseCatalog.count, 3);
    EXPECT_EQ(database::State.databaseCatalog.entries[1].FileName, "CAF\x90.HMS    ");
    EXPECT_EQ(database::State.databaseCatalog.entries[2].FileName, "LONGER~1.HMS");
    EXPECT_EQ(database::State.databaseCatalog.entries[3].FileName, "SHORT.HMS   ");
    ASSERT_EQ(first.atKeyWaits.size(), 4u);
    const auto& menu = first.atKeyWaits[1];
    EXPECT_EQ(Text(menu, 4, 2, 18), "CAF\x90.HMS         1");
    EXPECT_EQ(Text(menu, 5, 2, 18), "LONGER~1.HMS     1");
    EXPECT_EQ(Text(menu, 6, 2, 18), "SHORT.HMS        1");
    EXPECT_EQ(Text(first.atKeyWaits[2], 4, 51, 27), "Search Database For Matches");
    const auto second = RunMenu(Offline(), {Down, Enter, Esc});
    ASSERT_EQ(second.atKeyWaits.size(), 5u);
    EXPECT_EQ(Text(second.atKeyWaits[3], 4, 51, 27), "Search Database For Matches");
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(second.status, 0);
}

TEST(DatabaseMenu, AHomeFileShorterThanItsHeaderShowsBlanks) {
    testsupport::ScratchDirectory directory;
    mkdb::ListingHeader header;
    header.databaseDescription = "Cut short";
    // The homes count starts at byte 150 of the header, so a file cut at 100 bytes has none of it.
    // No index is written either: the menu lists a database from its home file alone.
    testsupport::WriteTruncatedHeader(directory / "SHORT.HMS", header, 100);
    const auto run = RunMenu(Offline(), {});
    EXPECT_EQ(Text(run.atKeyWaits[1], 4, 14, 5), "     ");
    EXPECT_EQ(Text(run.atKeyWaits[1], 4, 32, 47), std::string(47, ' '));
}

// After a builder was killed at each step of replacing a pair, the menu shows the count of
// homes of the pair the door opens: the old one's until the new index is in place, the new
// one's from then on (the new home file still under its hidden name).
TEST(DatabaseMenu, TheHomesShownAreThoseOfThePairTheDoorOpens) {
    // The index has one record more than there are homes, so 5 homes give 6 records and 7 give 8.
    // Both numbers must change at the same step, "index in place", or the menu would show one pair
    // while the door opens the other.
    const struct {
        std::string_view step;
        std::string_view line;  // the menu's entry: name and homes
        std::int64_t indexRecords;
    } cases[] = {
        {"files written", "NORTH.HMS        5", 6},
        {"swap marked", "NORTH.HMS        5", 6},
        {"index in place", "NORTH.HMS        7", 8},
        {"home in place", "NORTH.HMS        7", 8},
    };
    for (const auto& c : cases) {
        testsupport::ScratchDirectory directory;
        constexpr mkdb::SampleDatabase Old{"NORTH", 5, "Tester", "Five homes", 1, "141|142"};
        ASSERT_TRUE(mkdb::WriteSampleDatabase(directory.Path().string(), Old));
        // The writer is asked to replace the five homes with seven and to be killed at the given
        // step. The quotes keep the directory and the step, whose name contains a blank, as single
        // arguments for the shell.
        const std::string kill = std::string(KESTROVA_INTERRUPTED_WRITER) + " '" +
                                 directory.Path().string() + "' NORTH 7 2 '" + std::string(c.step) +
                                 "' kill '" + directory.Path().string() + "'";
        // A status of zero would mean that the writer ran to its end instead of being stopped at
        // the step.
        EXPECT_NE(std::system(kill.c_str()), 0) << c.step;

        const auto run = RunMenu(Offline(), {});
        ASSERT_EQ(run.atKeyWaits.size(), 2u) << c.step;
        EXPECT_EQ(Text(run.atKeyWaits[1], 4, 2, 18), c.line) << c.step;
        // The listing files are now opened directly, outside a run, so the data directory has to
        // be set first. It is a process-wide setting and is put back to "." at the end of each
        // round, before the scratch directory goes out of scope.
        platform::files::SetDataDirectory(directory.Path().string());
        ASSERT_TRUE(database::OpenListingFiles("NORTH.HMS   ")) << c.step;
        EXPECT_EQ(database::IndexRecordCount(), c.indexRecords) << c.step;
        database::CloseListingFiles();
        platform::files::SetDataDirectory(".");
    }
}

}  // namespace
