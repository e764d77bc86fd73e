// The line going (the key script running out) on every screen of the whole program and in the
// middle of a search over the largest sample database: exit status 0, no file left open, the
// screen reached shown last.
#include <gtest/gtest.h>

#include "mkdb/sample_listings.h"
#include "platform/system/files.h"
#include "platform/terminal/keyboard.h"
#include "search/match_list.h"
#include "support/headless_run.h"
#include "support/key_names.h"
#include "support/listing_fixture.h"

namespace {

using platform::keyboard::Key;

using testsupport::keys::Enter, testsupport::keys::Down;

std::string ScreenText(const platform::ScreenSnapshot& screen) {
    std::string text;
    for (const platform::Cell& cell : screen.cells) text += static_cast<char>(cell.character);
    return text;
}

struct HangUpCase {
    const char* screen;
    std::vector<Key> keys;  // the last one brings the screen up; then the line goes
    const char* shows;      // text of the screen on view at the end
};

// METRO, the first database of the menu, has 2,000 homes: the scan polls the keyboard twice and
// uses up what was typed ahead, so two blanks are typed for it.
const std::vector<Key> SearchKeys = {Key::Char('x'), Enter,          Key::Char('3'), Key::Char('R'),
                                     Key::Char('R'), Key::Char('R'), Enter,          Enter,
                                     Key::Char(' '), Key::Char(' ')};

std::vector<Key> Searched(std::vector<Key> more) {
    std::vector<Key> keys = SearchKeys;
    keys.insert(keys.end(), {Key::Char('x'), Down, Enter});
    keys.insert(keys.end(), more.begin(), more.end());
    return keys;
}

const HangUpCase Cases[] = {
    {"opening screen", {}, "Press Any Key To Continue"},
    {"database menu", {Key::Char('x')}, "Description Of Database"},
    {"main menu", {Key::Char('x'), Enter}, "Search Database For Matches"},
    {"bedrooms editor", {Key::Char('x'), Enter, Key::Char('3')}, "3 Bedroom"},
    {"price editor", {Key::Char('x'), Enter, Key::Char('1')}, "Now Setting Minimum Price"},
    {"square feet editor", {Key::Char('x'), Enter, Key::Char('5')}, "Now Setting Minimum SQFT"},
    {"hints", {Key::Char('x'), Enter, Down, Down, Enter}, "Read the brief instruction manual"},
    {"search result", SearchKeys, "Search Complete"},
    {"view menu", Searched({}), "View Menu"},
    {"short list", Searched({Key::Char('S')}), "<N>ext Screen"},
    {"long view page 1", Searched({Key::Char('L')}), "Page 1 of 2"},
    {"long view page 2", Searched({Key::Char('L'), Key::Char('O')}), "Page 2 of 2"},
    {"long view go-to", Searched({Key::Char('L'), Key::Char('G')}), "Page 1 of 2"},
};

class HangUpScreens : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        directory_ = new testsupport::ScratchDirectory;
        ASSERT_TRUE(mkdb::WriteSampleDatabases(directory_->Path().string()));
    }
    static void TearDownTestSuite() {
        delete directory_;
        directory_ = nullptr;
    }
    static frame::Settings Offline() {
        frame::Settings settings;
        settings.display = frame::DisplayChoice::Color;
        settings.printer = "true";
        return settings;
    }
    static testsupport::ScratchDirectory* directory_;
};

testsupport::ScratchDirectory* HangUpScreens::directory_ = nullptr;

TEST_F(HangUpScreens, EveryScreenEndsWithStatusZeroAndNothingOpen) {
    for (const HangUpCase& c : Cases) {
        const testsupport::HeadlessRun run = testsupport::RunHeadless(Offline(), c.keys);
        EXPECT_EQ(run.status, 0) << c.screen;
        EXPECT_EQ(platform::files::OpenFileCount(), 0) << c.screen;
        ASSERT_FALSE(run.atKeyWaits.empty()) << c.screen;
        EXPECT_NE(ScreenText(run.atKeyWaits.back()).find(c.shows), std::string::npos)
            << c.screen << ": the screen was never reached";
        EXPECT_NE(ScreenText(run.final).find(c.shows), std::string::npos)
            << c.screen << ": the last screen did not stay";
    }
}

// OREGON, the 20,000 homes, is the second database of the menu; the line goes as the search
// starts, so the scan's first keyboard poll finds it gone.
TEST_F(HangUpScreens, DuringASearchTheScanStopsAndTheIndexIsClosed) {
    const std::vector<Key> keys = {Key::Char('x'), Down,           Enter,
                                   Key::Char('3'), Key::Char('R'), Key::Char('R'),
                                   Key::Char('R'), Enter,          Enter};
    const testsupport::HeadlessRun run = testsupport::RunHeadless(Offline(), keys);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(platform::files::OpenFileCount(), 0);
    ASSERT_FALSE(run.atKeyWaits.empty());
    EXPECT_NE(ScreenText(run.atKeyWaits.back()).find("3 or more."), std::string::npos);
    EXPECT_NE(ScreenText(run.final).find("Search Progress"), std::string::npos);
    EXPECT_EQ(ScreenText(run.final).find("Search Complete"), std::string::npos)
        << "the scan ran to its end after the line went";
    EXPECT_LE(search::State.matchCounts[search::AllItemsEntry], 1)
        << "the scan went past its first poll";
}

}  // namespace
