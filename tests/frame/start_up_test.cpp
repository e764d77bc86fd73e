// Screen tests of the whole start-up road on the headless backend: the opening screen, the
// no-database screen, the limit notice, and the order of the on-line start-up screens.
#include <gtest/gtest.h>

#include "criteria/search_items.h"
#include "criteria/state.h"
#include "database/catalog.h"
#include "door/state.h"
#include "platform/system/files.h"
#include "screen/clock.h"
#include "screen/screen.h"
#include "search/state.h"
#include "support/case_names.h"
#include "support/headless_run.h"
#include "support/listing_fixture.h"
#include "support/screen_colours.h"
#include "viewer/state.h"

namespace {

using platform::keyboard::Key;

using testsupport::Attribute;
using testsupport::RunHasAttribute;
using testsupport::RunHeadless;
using testsupport::Text;

using testsupport::colours::Title, testsupport::colours::Prompt, testsupport::colours::Select,
    testsupport::colours::MonoTitle, testsupport::colours::MonoBar, testsupport::colours::Normal,
    testsupport::colours::Subdued;

// Leaves the run mode at its default, which is offline, and fixes the display so that the
// attributes a test compares do not depend on what would be detected.
frame::Settings Offline(frame::DisplayChoice display = frame::DisplayChoice::Color) {
    frame::Settings settings;
    settings.display = display;
    return settings;
}

// The scratch directory must exist before the run and outlast it: the settings name no data
// directory, and the run looks for databases there. With none to find, the road is two key waits
// long, one per key supplied.
TEST(StartUp, EmptyDirectoryShowsOpeningThenNoDatabaseScreenAndEnds) {
    testsupport::ScratchDirectory directory;
    const auto run = RunHeadless(Offline(), {Key::Char('x'), Key::Char('y')});
    EXPECT_EQ(run.status, 0);
    // The screens are indexed below, so a wrong count has to end the test here.
    ASSERT_EQ(run.atKeyWaits.size(), 2u);

    const auto& opening = run.atKeyWaits[0];
    // Text takes row, column and width. The 44 characters from column 7 are 23 blanks and a title
    // of 21, so the title starts at column 30, where its attribute is checked.
    EXPECT_EQ(Text(opening, 1, 7, 44), "                       Kestrova Version 2.11");
    EXPECT_EQ(Attribute(opening, 1, 30), Title);
    EXPECT_EQ(Text(opening, 23, 29, 25), "Press Any Key To Continue");
    EXPECT_EQ(Attribute(opening, 23, 29), Normal);
    EXPECT_EQ(Attribute(opening, 9, 1), Subdued);

    const auto& error = run.atKeyWaits[1];
    // Thirty blanks and then ERROR, which puts the word at column 31; the later checks read it
    // from there.
    EXPECT_EQ(Text(error, 10, 1, 35), "                              ERROR");
    EXPECT_TRUE(RunHasAttribute(error, 10, 1, 35, Prompt));
    EXPECT_EQ(Text(error, 12, 1, 69),
              "Kestrova could not find a database of homes to work with. You need to");
    EXPECT_EQ(Text(error, 13, 1, 69),
              "place the  database  files  (which end with a .HMS extention)  in the");
    EXPECT_EQ(Text(error, 14, 1, 39), "SAME directory as the Kestrova program.");
    EXPECT_EQ(Text(error, 17, 1, 69),
              "to their size. Please look for files named OR-00191.ZIP, OR-00291.ZIP");
    EXPECT_EQ(Text(error, 20, 20, 29), "Press Any Key To Quit Program");
    // The prompt's 29 characters start at column 20 and end at column 48, so this run covers the
    // blanks before it as well.
    EXPECT_TRUE(RunHasAttribute(error, 20, 1, 48, Prompt));
    EXPECT_EQ(Attribute(error, 12, 1), Normal);
    // Nothing of the opening screen is left, and the last screen stays.
    EXPECT_EQ(Text(error, 1, 1, 80), std::string(80, ' '));
    EXPECT_EQ(Text(run.final, 10, 31, 5), "ERROR");
    // By the time the run returns, the clock must be taken down and the files closed, or they
    // would reach into the next run in this process.
    EXPECT_FALSE(screen::ClockInstalled());
    EXPECT_EQ(platform::files::OpenFileCount(), 0);
}

// What an earlier run (or an earlier caller of the door) left behind is gone: every run starts
// from the same state, whatever the screens it passes through leave untouched.
TEST(StartUp, ARunStartsFromFreshState) {
    testsupport::ScratchDirectory directory;
    // The state is global and outlives a run. Each value set here differs from its starting value,
    // such as 17 against 0 or main item 7 against 1, so a field the run failed to reset would show
    // up below.
    search::State.matchList[1] = 17;
    search::State.matchCounts[search::AllItemsEntry] = 1;
    search::State.scanAborted = true;
    viewer::State.currentHomePages[1].lines[1] = "123 ELM STREET";
    door::State.caller.securityLevel = 99;
    criteria::State.currentMainItem = 7;
    criteria::State.criteria.ActiveFlags[criteria::AreaSlot] = true;
    screen::State.activeCommandSet = screen::CommandSet::LetterSet;
    // These two keys pass only the opening and the no-database screen, so no search, viewer or
    // menu gets the chance to overwrite the old values; the reset has to come from the start of
    // the run.
    const auto run = RunHeadless(Offline(), {Key::Char('x'), Key::Char('y')});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(search::State.matchList[1], 0);
    EXPECT_EQ(search::State.matchCounts[search::AllItemsEntry], 0);
    EXPECT_FALSE(search::State.scanAborted);
    EXPECT_EQ(viewer::State.currentHomePages[1].lines[1], "");
    EXPECT_EQ(door::State.caller.securityLevel, 0);
    EXPECT_EQ(criteria::State.currentMainItem, 1);
    EXPECT_FALSE(criteria::State.criteria.ActiveFlags[criteria::AreaSlot]);
    EXPECT_EQ(screen::State.activeCommandSet, screen::CommandSet::ArrowSet);
}

TEST(StartUp, MonoUsesTheMonochromePairs) {
    testsupport::ScratchDirectory directory;
    const auto run =
        RunHeadless(Offline(frame::DisplayChoice::Mono), {Key::Char('x'), Key::Char('y')});
    ASSERT_EQ(run.atKeyWaits.size(), 2u);
    EXPECT_EQ(Attribute(run.atKeyWaits[0], 1, 30), MonoTitle);
    // This cell is Subdued in colour; the monochrome set shows it as Normal, so it is more than
    // the title that changes.
    EXPECT_EQ(Attribute(run.atKeyWaits[0], 9, 1), Normal);
    EXPECT_TRUE(RunHasAttribute(run.atKeyWaits[1], 10, 1, 35, MonoBar));
}

TEST(StartUp, HangUpOnTheOpeningScreenEndsWithStatusZero) {
    testsupport::ScratchDirectory directory;
    // With no keys supplied the first wait already finds the caller gone. One screen is recorded,
    // the no-database screen is not reached, and the run still ends with status 0.
    const auto run = RunHeadless(Offline(), {});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.atKeyWaits.size(), 1u);
}

TEST(StartUp, AnEscapeSequenceOnTheOpeningScreenCountsAsOneKey) {
    testsupport::ScratchDirectory directory;
    // ESC [ A and one more: all four taken by the opening screen's wait, so the next key is
    // the one the no-database screen waits for.
    const auto run = RunHeadless(
        Offline(), {Key::Esc, Key::Char('['), Key::Char('1'), Key::Char('~'), Key::Char('z')});
    ASSERT_EQ(run.atKeyWaits.size(), 2u);
    EXPECT_EQ(Text(run.atKeyWaits[1], 10, 31, 5), "ERROR");
}

// One row of the table: how many home files are written, how many notices must appear, and how
// many files the catalogue holds afterwards. For 18 files that is 18 - 15 = 3 notices and 15
// entries.
struct DiscoveryCase {
    int homeFiles;
    int expectedNotices;
    int expectedCatalogue;
};

class Discovery : public ::testing::TestWithParam<DiscoveryCase> {};

TEST_P(Discovery, KeepsTheFirstFifteenAndWarnsForEachFileBeyond) {
    const DiscoveryCase c = GetParam();
    testsupport::ScratchDirectory directory;
    const auto homes = testsupport::MakeHomes(2);
    for (int i = 1; i <= c.homeFiles; ++i) {
        char name[16];
        // Two digits make the order of the names the same as the order of writing, so the first
        // fifteen are DB01 to DB15 by either.
        std::snprintf(name, sizeof name, "DB%02d", i);
        testsupport::WriteDatabase(directory.Path(), name, homes);
    }
    // The opening key, one key per notice, then ESC on the menu (or a key on the error screen).
    std::vector<Key> keys{Key::Char('x')};
    for (int i = 0; i < c.expectedNotices; ++i) keys.push_back(Key::Char('k'));
    keys.push_back(Key::Esc);
    const auto run = RunHeadless(Offline(), keys);
    EXPECT_EQ(run.status, 0);
    // Opening screen, the notices, then the menu or the error screen: 16 files give 2 + 1 = 3
    // waits.
    ASSERT_EQ(static_cast<int>(run.atKeyWaits.size()), 2 + c.expectedNotices);
    for (int i = 1; i <= c.expectedNotices; ++i) {
        // Wait 0 is the opening screen, so notice number i is found at index i. The wording is the
        // same each time and says "at least 16" even when there are 18 files.
        const auto& notice = run.atKeyWaits[static_cast<std::size_t>(i)];
        EXPECT_EQ(Text(notice, 12, 1, 65),
                  "NOTICE: There is a 15 database file limit and Kestrova has found ");
        EXPECT_EQ(Text(notice, 13, 1, 65),
                  "at least 16 valid database files. You should delete on or more of");
        EXPECT_EQ(Text(notice, 14, 1, 65),
                  "the older database files, (files that end with .HMS)             ");
        EXPECT_TRUE(RunHasAttribute(notice, 12, 1, 65, Select));
        EXPECT_EQ(Text(notice, 16, 27, 25), "Press any key to continue");
        EXPECT_EQ(Attribute(notice, 16, 27), Normal);
    }
    EXPECT_EQ(database::State.databaseCatalog.count, c.expectedCatalogue);
    if (c.expectedCatalogue > 0) {
        // Entries count from 1, and a file name is padded with blanks to 12 characters.
        EXPECT_EQ(database::State.databaseCatalog.entries[1].FileName, "DB01.HMS    ");
        // The last entry kept shows where the catalogue stopped: DB15 even when DB16 to DB18
        // exist. The choice of name works for the counts in the table, 15 and 1, and another count
        // would need its own name here.
        EXPECT_EQ(
            database::State.databaseCatalog.entries[c.expectedCatalogue].FileName.substr(0, 4),
            c.expectedCatalogue == 15 ? "DB15" : "DB01");
    } else {
        EXPECT_EQ(Text(run.final, 10, 31, 5), "ERROR");
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, Discovery,
                         ::testing::Values(DiscoveryCase{0, 0, 0}, DiscoveryCase{1, 0, 1},
                                           DiscoveryCase{15, 0, 15}, DiscoveryCase{16, 1, 15},
                                           DiscoveryCase{18, 3, 15}),
                         [](const auto& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names and needs them to be unique, so no two rows may share a file
                             // count.
                             return "HomeFiles" + std::to_string(info.param.homeFiles);
                         });

TEST(StartUp, OnlineAsksAboutColourUntilYOrN) {
    testsupport::ScratchDirectory directory;
    frame::Settings settings;
    settings.runMode = frame::RunMode::Online;
    // x: the hint; q: only acknowledges it; y: colour. Then the opening screen's key and the
    // access screen's and the no-database screen's key.
    const auto run = RunHeadless(settings, {Key::Char('x'), Key::Char('q'), Key::Char('y'),
                                            Key::Char('k'), Key::Char('k'), Key::Char('k')});
    EXPECT_EQ(run.status, 0);
    // Six waits: question, hint, question again, opening, access and no-database screen.
    ASSERT_EQ(run.atKeyWaits.size(), 6u);
    EXPECT_EQ(Text(run.atKeyWaits[0], 12, 20, 34), "Do you have a color monitor Y or N");
    EXPECT_EQ(Attribute(run.atKeyWaits[0], 12, 20), Normal);
    EXPECT_EQ(Text(run.atKeyWaits[1], 14, 20, 19), "Please press Y or N");
    // The hint's row must be blank again once it is acknowledged, while the question stands as
    // before.
    EXPECT_EQ(Text(run.atKeyWaits[2], 14, 20, 19), std::string(19, ' '));
    EXPECT_EQ(Text(run.atKeyWaits[2], 12, 20, 34), "Do you have a color monitor Y or N");
    // The question is gone on the opening screen, which is drawn in colour.
    EXPECT_EQ(Text(run.atKeyWaits[3], 12, 20, 35), std::string(35, ' '));
    EXPECT_EQ(Attribute(run.atKeyWaits[3], 1, 30), Title);
    // Read from the global state after the run, so the answer must survive the screens that follow
    // it.
    EXPECT_EQ(screen::State.monitorKind, screen::Monitor::Color);
}

TEST(StartUp, OnlineAnswerNGivesMono) {
    testsupport::ScratchDirectory directory;
    frame::Settings settings;
    settings.runMode = frame::RunMode::Online;
    const auto run =
        RunHeadless(settings, {Key::Char('n'), Key::Char('k'), Key::Char('k'), Key::Char('k')});
    // An N is accepted at once, so there is no hint and no second question: question, opening,
    // access and no-database screen make four waits, and the opening screen is at index 1.
    ASSERT_EQ(run.atKeyWaits.size(), 4u);
    EXPECT_EQ(screen::State.monitorKind, screen::Monitor::Mono);
    EXPECT_EQ(Attribute(run.atKeyWaits[1], 1, 30), MonoTitle);
}

}  // namespace
