// Hostile data: homes whose every byte is an escape sequence, a line break, a bell, a NUL or a
// byte above 127 are drawn as exactly their glyphs in the short list and on both pages of the
// long view, and what reaches the terminal, in either encoding, holds no control byte other
// than the renderer's own sequences.
#include <gtest/gtest.h>

#include "platform/terminal/terminal.h"
#include "reliability/terminal_model.h"
#include "viewer/long_view.h"
#include "viewer/long_view_pages.h"
#include "viewer/short_list.h"
#include "viewer/viewer_harness.h"

namespace {

using namespace viewertest;
using platform::terminal::Encoding;

// What a hostile file would hold to take over a terminal: set its title, clear it, change its
// colours and modes, move its cursor, ring it, and C1 and UTF-8 lookalikes of the same.
constexpr char HostileBytes[] =
    "\x1b]0;owned\x07\x1b[2J\x1b[31;1m\r\n\x07\x00\x1b[?1049h\x1b(0\x9b"
    "31m\x8d\x90\xff\xfe\xc3\xa9\x1b\x1b[6n\x08\x7f\x0c\x0b\x09\x1a\x05\x1bP";
const std::string Hostile(HostileBytes, sizeof HostileBytes - 1);

// Home bytes cycling through `pattern` from `shift` on, the whole record.
std::string HostileHome(const std::string& pattern, std::size_t shift) {
    std::string bytes(database::HomeRecordLength, ' ');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = pattern[(i + shift) % pattern.size()];
    return bytes;
}

// Every byte value in turn, so each reaches every field position in one of the homes.
std::string EveryByte() {
    std::string bytes(256, '\0');
    for (int b = 0; b < 256; ++b) bytes[b] = static_cast<char>(b);
    return bytes;
}

std::vector<std::string> HostileHomes() {
    return {HostileHome(Hostile, 0), HostileHome(Hostile, 31), HostileHome(EveryByte(), 0),
            HostileHome(EveryByte(), 128)};
}

// Renders each screen in turn (as the terminal is kept up to date) and from nothing (as after
// a repaint), and checks that the model terminal took every byte and shows the screen.
void ExpectTerminalShows(const std::vector<platform::ScreenSnapshot>& screens) {
    for (const Encoding encoding : {Encoding::Utf8, Encoding::Cp437}) {
        platform::terminal::Renderer running(encoding);
        reliabilitytest::TerminalModel terminal(encoding);
        for (std::size_t i = 0; i < screens.size(); ++i) {
            const std::string name =
                (encoding == Encoding::Utf8 ? "utf8 screen " : "cp437 screen ") + std::to_string(i);
            std::string difference;
            ASSERT_TRUE(terminal.Take(running.Render(screens[i]))) << name << terminal.Problem();
            EXPECT_TRUE(terminal.Shows(screens[i], platform::ScreenRows, difference))
                << name << ": " << difference;

            platform::terminal::Renderer fresh(encoding);
            reliabilitytest::TerminalModel repainted(encoding);
            ASSERT_TRUE(repainted.Take(fresh.Render(screens[i]))) << name << repainted.Problem();
            EXPECT_TRUE(repainted.Shows(screens[i], platform::ScreenRows, difference))
                << name << " repainted: " << difference;
        }
    }
}

class HostileData : public ::testing::Test {
  protected:
    void SetUp() override { ResetViewerState(); }
    void TearDown() override { ResetViewerState(); }
};

TEST_F(HostileData, ShortListDrawsTheBytesOfEachField) {
    const std::vector<std::string> homes = HostileHomes();
    MatchedDatabase database(homes, AllRecords(static_cast<int>(homes.size())));
    const ScreenRun run = RunScreen(viewer::ShowShortList, {Key::Char('Q')});
    ASSERT_FALSE(run.atKeyWaits.empty());
    const platform::ScreenSnapshot& screen = run.atKeyWaits.front();
    for (std::size_t i = 0; i < homes.size(); ++i) {
        const int row = 3 + static_cast<int>(i);
        const database::HomeRecord record = RecordFrom(homes[i]);
        const std::string line = viewer::ShortListLine(static_cast<int>(i) + 1, record);
        EXPECT_EQ(Text(screen, row, 1, 78), line) << "home " << i + 1;
        // The street name stands in the line as the file holds it, control bytes and all.
        EXPECT_NE(line.find(record.Field(database::HomeField::streetName)), std::string::npos);
    }
    std::vector<platform::ScreenSnapshot> screens = run.atKeyWaits;
    screens.push_back(run.final);
    ExpectTerminalShows(screens);
}

TEST_F(HostileData, LongViewDrawsBothPagesOfEachHomeAsComposed) {
    const std::vector<std::string> homes = HostileHomes();
    MatchedDatabase database(homes, AllRecords(static_cast<int>(homes.size())));
    // Page 1, page 2, then the next home's page 1 and 2, for each home; then out.
    std::vector<Key> keys;
    for (std::size_t i = 0; i < homes.size(); ++i) {
        keys.push_back(Key::Char('O'));
        keys.push_back(Key::Char('O'));
        keys.push_back(Down);
    }
    keys.back() = Esc;
    const ScreenRun run = RunScreen(viewer::ShowLongView, keys);
    ASSERT_GE(run.atKeyWaits.size(), 3 * homes.size());
    for (std::size_t i = 0; i < homes.size(); ++i) {
        const viewer::LongViewPages pages = viewer::BuildLongViewPages(RecordFrom(homes[i]));
        const platform::ScreenSnapshot* onView[] = {&run.atKeyWaits[3 * i],
                                                    &run.atKeyWaits[3 * i + 1]};
        for (int page = 1; page <= 2; ++page) {
            for (int line = 1; line <= viewer::LongViewLineCount; ++line) {
                const std::string& text = pages[page].lines[line];
                const int width = static_cast<int>(std::min<std::size_t>(text.size(), 80));
                EXPECT_EQ(Text(*onView[page - 1], line, 1, width), text.substr(0, 80))
                    << "home " << i + 1 << " page " << page << " line " << line;
            }
        }
    }
    std::vector<platform::ScreenSnapshot> screens = run.atKeyWaits;
    screens.push_back(run.final);
    ExpectTerminalShows(screens);
}

// The model terminal itself refuses what a home's bytes would do if they were sent as they are.
TEST(TerminalModelTest, RefusesDataSentAsItStands) {
    for (const Encoding encoding : {Encoding::Utf8, Encoding::Cp437}) {
        for (const std::string& bytes :
             {std::string("\x1b]0;t\x07"), std::string("a\rb"), std::string("\x07"),
              std::string(1, '\0'), std::string("\x1b[6n"), std::string("\x1b(0")}) {
            reliabilitytest::TerminalModel terminal(encoding);
            EXPECT_FALSE(terminal.Take(bytes)) << bytes.size();
        }
    }
}

}  // namespace
