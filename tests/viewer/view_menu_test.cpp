// The view menu: the nothing-to-view notice over the main screen, the box, prompt and agent
// note, the typo line, the viewers behind S and L, and the main screen put back on quitting.
#include "viewer/view_menu.h"

#include <gtest/gtest.h>

#include "criteria/main_menu.h"
#include "criteria/search_criteria.h"
#include "support/case_names.h"
#include "support/screen_colours.h"
#include "viewer/viewer_harness.h"

namespace {

using namespace viewertest;

using testsupport::colours::BlinkingYellow;

const std::string Typo = "Was that a typo? You must press S,L, or Q. Press any key to continue.";

class ViewMenu : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetViewerState();
        criteria::ResetCriteria();
        criteria::State.currentMainItem = 2;
    }
    // Draws straight to the screen before any script runs, so that a test has a main screen to
    // compare with. The values and marks in criteria::State at the time of the call decide what it
    // shows.
    void DrawMainScreen() {
        screen::ClearScreen();
        criteria::RedrawMainScreen();
    }
};

TEST_F(ViewMenu, NothingToViewNoticeOverTheMainScreen) {
    DrawMainScreen();
    // Taken before the menu runs, as the reference for rows 1 to 15, which the notice must leave
    // alone both while it stands and after it is gone.
    const platform::ScreenSnapshot before = platform::TakeSnapshot();
    // No matched database is set up in this test, so there is nothing to view. The single key
    // dismisses the notice and ends the menu, hence one wait and a script that does not run out.
    const ScreenRun run = RunScreen(viewer::ShowViewMenu, {Key::Char('x')});
    ASSERT_FALSE(run.ranOut);
    ASSERT_EQ(run.atKeyWaits.size(), 1u);
    const platform::ScreenSnapshot& notice = run.atKeyWaits[0];
    for (int row = 1; row <= 15; ++row) EXPECT_EQ(Row(notice, row), Row(before, row)) << row;
    const struct {
        int row;
        std::string text;
        std::uint8_t attribute;  // of the whole text from column 1
    } lines[] = {
        {16, "You must run a <S>earch before viewing.  If you did run a search, keep reading.",
         Select},
        {17, "You have been too specific  setting your search items.  No home in the database",
         Normal},
        {18, "matches all of the search items  you have set.  Try ADJUSTING your search items",
         Normal},
        {19, "For example start with just the Bedroom search item.  Set it to 3 and <S>earch.",
         Normal},
        {20, "If 50 homes match,  then maybe set the Baths to 2.5, & <S>earch again to reduce",
         Normal},
        {21, "the # of matches. ", Normal},
    };
    for (const auto& line : lines) {
        const int width = static_cast<int>(line.text.size());
        EXPECT_EQ(Text(notice, line.row, 1, width), line.text) << line.row;
        EXPECT_TRUE(RunHasAttribute(notice, line.row, 1, width, line.attribute)) << line.row;
    }
    // Row 21 is built from three pieces: 18 normal columns, 31 highlighted ones from column 19,
    // and the normal rest from column 51. Column 50 between them is checked for its blank only,
    // not for its colour.
    EXPECT_EQ(Text(notice, 21, 19, 31), "Watch the HOMES MATCHING ALL = ");
    EXPECT_TRUE(RunHasAttribute(notice, 21, 19, 31, Select));
    EXPECT_EQ(Text(notice, 21, 50, 1), " ");
    EXPECT_EQ(Text(notice, 21, 51, 29), "total for homes you can view.");
    EXPECT_TRUE(RunHasAttribute(notice, 21, 51, 29, Normal));
    EXPECT_EQ(Text(notice, 22, 29, 25), "Press Any Key To Continue");
    EXPECT_TRUE(RunHasAttribute(notice, 22, 29, 25, BlinkingYellow));
    EXPECT_FALSE(notice.cursor.visible);

    for (int row = 1; row <= 15; ++row) EXPECT_EQ(Row(run.final, row), Row(before, row)) << row;
    // Dismissing the notice clears its rows and does not redraw what was there before.
    for (int row = 16; row <= 22; ++row) EXPECT_TRUE(RowBlank(run.final, row)) << row;
}

TEST_F(ViewMenu, BoxPromptAndAgentNote) {
    MatchedDatabase database({LetteredHomeBytes()}, {2});
    const ScreenRun run = RunScreen(viewer::ShowViewMenu, {Key::Char('q')});
    const platform::ScreenSnapshot& menu = run.atKeyWaits.at(0);
    for (int row = 1; row <= 9; ++row) {
        EXPECT_EQ(Row(menu, row), ViewBoxRows[static_cast<std::size_t>(row - 1)]) << row;
    }
    // The attribute is checked over all 80 columns, so the blanks around the box belong to the
    // coloured area too.
    for (int row = 1; row <= 9; ++row) EXPECT_TRUE(RunHasAttribute(menu, row, 1, 80, Select));

    EXPECT_EQ(Trimmed(menu, 10), std::string(25, ' ') + "Press <S>hort <L>ong or <Q>uit");
    // The pieces run from column 26 to 55 without a gap, with S, L and Q at 33, 41 and 51 standing
    // out from the rest.
    const struct {
        int column;
        int width;
        std::uint8_t attribute;
    } prompt[] = {{26, 7, Subdued}, {33, 1, Title}, {34, 7, Subdued}, {41, 1, Title},
                  {42, 9, Subdued}, {51, 1, Title}, {52, 4, Subdued}};
    for (const auto& piece : prompt) {
        EXPECT_TRUE(RunHasAttribute(menu, 10, piece.column, piece.width, piece.attribute))
            << piece.column;
    }
    EXPECT_FALSE(menu.cursor.visible);

    // Each line is 72 columns wide. The last has 28 characters of text and 44 blanks, because the
    // note's colour covers the full width of all three lines.
    const std::string note[] = {
        "Please call one of the agents in the opening screen for more information",
        "about real estate in Oregon, the Kestrova program, or other services. We",
        "would love to hear from you." + std::string(44, ' '),
    };
    for (int line = 0; line < 3; ++line) {
        EXPECT_EQ(Text(menu, 12 + line, 4, 72), note[line]);
        EXPECT_TRUE(RunHasAttribute(menu, 12 + line, 4, 72, Prompt));
        EXPECT_EQ(Text(menu, 12 + line, 1, 3), "   ");
    }
}

TEST_F(ViewMenu, TypoLineUntilTheNextKey) {
    MatchedDatabase database({LetteredHomeBytes()}, {2});
    // The x brings the typo line and y takes it away without being judged, though it is no command
    // either. The down arrow then brings the line back, as arrows mean nothing in this menu; z
    // dismisses it and q quits.
    const ScreenRun run = RunScreen(viewer::ShowViewMenu, {Key::Char('x'), Key::Char('y'), Down,
                                                           Key::Char('z'), Key::Char('q')});
    const platform::ScreenSnapshot& typo = run.atKeyWaits.at(1);
    EXPECT_EQ(Trimmed(typo, 23), "     " + Typo);
    EXPECT_TRUE(RunHasAttribute(typo, 23, 6, static_cast<int>(Typo.size()), Accent));
    const platform::ScreenSnapshot& after = run.atKeyWaits.at(2);
    EXPECT_TRUE(RowBlank(after, 23));
    EXPECT_EQ(Trimmed(after, 10), std::string(25, ' ') + "Press <S>hort <L>ong or <Q>uit");
    EXPECT_EQ(Trimmed(run.atKeyWaits.at(3), 23), "     " + Typo);
}

TEST_F(ViewMenu, ViewersReturnToTheBoxWithoutTheAgentNote) {
    for (const Key viewerKey : {Key::Char('S'), Key::Char('s'), Key::Char('L'), Key::Char('l')}) {
        ResetViewerState();
        MatchedDatabase database({LetteredHomeBytes()}, {2});
        const ScreenRun run =
            RunScreen(viewer::ShowViewMenu, {viewerKey, Key::Char('q'), Key::Char('x')});
        // The q closes the viewer only. Had it closed the menu as well, the x would have been left
        // over and the script would not have run out.
        ASSERT_TRUE(run.ranOut);
        // Wait 0 is the menu, wait 1 the viewer that was opened, and wait 2 the menu again after
        // q.
        const platform::ScreenSnapshot& viewing = run.atKeyWaits.at(1);
        EXPECT_NE(Row(viewing, 1), ViewBoxRows[0]) << testsupport::KeyName(viewerKey);
        const platform::ScreenSnapshot& back = run.atKeyWaits.at(2);
        for (int row = 1; row <= 9; ++row) {
            EXPECT_EQ(Row(back, row), ViewBoxRows[static_cast<std::size_t>(row - 1)]) << row;
        }
        EXPECT_EQ(Trimmed(back, 10), std::string(25, ' ') + "Press <S>hort <L>ong or <Q>uit");
        // Row 11 onwards covers the place of the agent note on rows 12 to 14, which is drawn when
        // the menu opens but not when a viewer returns to it.
        for (int row = 11; row <= 25; ++row)
            EXPECT_TRUE(RowBlank(back, row)) << testsupport::KeyName(viewerKey) << row;
    }
}

TEST_F(ViewMenu, QuitRedrawsTheMainScreenAndMarksTheActiveItems) {
    DrawMainScreen();
    const platform::ScreenSnapshot mainScreen = platform::TakeSnapshot();
    // Set after the snapshot, so the reference shows the main screen with no active item and row 6
    // is the one row that has to differ. The setting is made once, and all three passes of the
    // loop rely on it still being there after the menu has quit.
    criteria::State.criteria.ActiveFlags[criteria::BedroomsSlot] = true;
    criteria::State.criteria.ShownValues[criteria::BedroomsSlot] = "3 Bedroom";
    for (Key key : {Key::Char('Q'), Key::Char('q'), Esc}) {
        MatchedDatabase database({LetteredHomeBytes()}, {2});
        const ScreenRun run = RunScreen(viewer::ShowViewMenu, {key});
        ASSERT_FALSE(run.ranOut);
        for (int row = 1; row <= 15; ++row) {
            if (row == 6) continue;
            EXPECT_EQ(Row(run.final, row), Row(mainScreen, row)) << row;
        }
        // The active item gets a highlighted asterisk in column 2. The value expected on its row
        // is "3 or more.", which is not the text stored in ShownValues above.
        EXPECT_EQ(Text(run.final, 6, 2, 1), "*");
        EXPECT_EQ(Attribute(run.final, 6, 2), Select);
        EXPECT_EQ(Text(run.final, 6, 24, 10), "3 or more.");
        // The box and the prompt lie within the rows that the main screen redraws. Below row 15
        // nothing may be left over.
        for (int row = 16; row <= 25; ++row) EXPECT_TRUE(RowBlank(run.final, row)) << row;
    }
}

}  // namespace
