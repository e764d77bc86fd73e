// The long view's pages: composed line for line from a home whose fields each hold their own
// letter, the address rule in both run modes, and drawing a page over what the screen held.
#include "viewer/long_view_pages.h"

#include <gtest/gtest.h>

#include "viewer/short_list.h"
#include "viewer/viewer_harness.h"

namespace {

using namespace viewertest;

// Builds the long view's two pages from a home whose fields each hold one letter, then compares
// the text, the address column and the drawn screen with what is expected. Builder tests look at
// the returned lines directly. Drawing tests first store the pages in
// viewer::State.currentHomePages, draw by page number, and read the result back from a screen
// snapshot. Run mode, caller and video are program-wide state, so SetUp resets them before each
// test. That reset does not touch currentHomePages, so a drawing test must fill it before it
// draws.
class LongViewPages : public ::testing::Test {
  protected:
    void SetUp() override { ResetViewerState(); }
};

TEST_F(LongViewPages, ComposeEveryLineOfBothPagesFromTheFields) {
    const viewer::LongViewPages pages = viewer::BuildLongViewPages(LetteredHome());
    const auto page1 = LetteredPage1();
    const auto page2 = LetteredPage2();
    for (int line = 1; line <= 20; ++line) {
        EXPECT_EQ(pages[1].lines[line], page1[line]) << "page 1 line " << line;
        EXPECT_EQ(pages[2].lines[line], page2[line]) << "page 2 line " << line;
    }
}

struct AddressCase {
    const char* name;
    frame::RunMode mode;
    std::int16_t securityLevel;
    std::string shown;  // columns 20 to 39 of page 1 line 7; columns 21 to 40 of the short list
};

class AddressRule : public ::testing::TestWithParam<AddressCase> {
  protected:
    void SetUp() override { ResetViewerState(); }
};

TEST_P(AddressRule, ReplacesOnlyTheStreetName) {
    const AddressCase& c = GetParam();
    // The run mode and security level are not passed along with the home; both are read from
    // program state, so they must be set before any address text is derived.
    screen::State.currentRunMode = c.mode;
    door::State.caller.securityLevel = c.securityLevel;
    const database::HomeRecord home = LetteredHome();
    EXPECT_EQ(viewer::DeriveAddressText(home), c.shown);

    const std::string line7 = viewer::BuildLongViewPages(home)[1].lines[7];
    // An ASSERT, because substr throws when it starts past the end. The 76 characters are 19
    // before the address, 20 of address and 37 after it.
    ASSERT_EQ(line7.size(), 76u);
    EXPECT_EQ(line7.substr(0, 19), "$DDDDDDD EEEEEE FF ");
    EXPECT_EQ(line7.substr(19, 20), c.shown);
    EXPECT_EQ(line7.substr(39), "  HHHHHHHHHHHHHHHHHHHH  AAA  B      C");

    const std::string listLine = viewer::ShortListLine(1, home);
    ASSERT_EQ(listLine.size(), 78u);
    EXPECT_EQ(listLine.substr(20, 20), c.shown);
}

// Levels 29 and 30 stand on either side of the online limit, while off-line even level 0 sees the
// street name. The replacement text is exactly 20 characters, as wide as the field, so the columns
// after it do not shift.
INSTANTIATE_TEST_SUITE_P(
    Table, AddressRule,
    ::testing::Values(
        AddressCase{"OfflineWhateverTheLevel", frame::RunMode::Offline, 0, Letters('G', 20)},
        AddressCase{"OnlineBelowThirty", frame::RunMode::Online, 29, "ASK SYSOP FOR ACCESS"},
        AddressCase{"OnlineAtThirty", frame::RunMode::Online, 30, Letters('G', 20)}),
    [](const auto& info) { return std::string(info.param.name); });

// A screen full of 'x' in light grey, for what a draw leaves alone.
void FillScreen() {
    platform::SetColour(7, 0);
    for (int row = 1; row <= 24; ++row) {
        platform::Locate(row, 1);
        platform::WriteText(std::string(80, 'x'));
    }
}

struct PageColourCase {
    int page;
    int row;
    std::uint8_t attribute;
};

TEST_F(LongViewPages, DrawEachLineInItsColourFromColumnOne) {
    const PageColourCase cases[] = {
        {1, 1, Select}, {1, 2, Title},  {1, 3, Title},   {1, 4, Title},
        {1, 5, Normal}, {1, 7, Normal}, {1, 20, Normal}, {2, 1, Select},
        {2, 2, Normal}, {2, 3, Normal}, {2, 14, Normal},
    };
    viewer::State.currentHomePages = viewer::BuildLongViewPages(LetteredHome());
    for (const PageColourCase& c : cases) {
        // Filled again for each case, so that text left by the previous case's draw cannot make
        // this one pass.
        FillScreen();
        viewer::DrawLongViewPage(c.page);
        const platform::ScreenSnapshot screen = platform::TakeSnapshot();
        const std::string& line = viewer::State.currentHomePages[c.page].lines[c.row];
        // A line may be longer than a screen row, so the comparison stops at column 80.
        const int width = static_cast<int>(std::min<std::size_t>(line.size(), 80));
        EXPECT_EQ(Text(screen, c.row, 1, width), line.substr(0, 80)) << c.page << "/" << c.row;
        EXPECT_TRUE(RunHasAttribute(screen, c.row, 1, width, c.attribute))
            << "page " << c.page << " row " << c.row;
    }
}

TEST_F(LongViewPages, LinesAreNotPaddedAndEmptyLinesLeaveTheirRows) {
    viewer::State.currentHomePages = viewer::BuildLongViewPages(LetteredHome());
    FillScreen();
    viewer::DrawLongViewPage(2);
    const platform::ScreenSnapshot screen = platform::TakeSnapshot();
    // "Page 2 of 2" stops at column 11; what was there stays.
    EXPECT_EQ(Row(screen, 1), "Page 2 of 2" + Letters('x', 69));
    EXPECT_EQ(Row(screen, 14), "Property Taxes           - $ssssssss" + Letters('x', 44));
    // Rows 15 to 20 belong to empty lines and rows 21 to 24 lie below the page's last line;
    // neither may be cleared by the draw.
    for (int row = 15; row <= 24; ++row) EXPECT_EQ(Row(screen, row), Letters('x', 80)) << row;
}

TEST_F(LongViewPages, SchoolLinesShowTheirFirstEightyCharacters) {
    viewer::State.currentHomePages = viewer::BuildLongViewPages(LetteredHome());
    FillScreen();
    viewer::DrawLongViewPage(2);
    const platform::ScreenSnapshot screen = platform::TakeSnapshot();
    const auto page2 = LetteredPage2();
    // These lines are 82 characters long: 67 before the school's name and 15 of name. The last two
    // letters therefore do not show.
    for (int row = 11; row <= 13; ++row) {
        EXPECT_EQ(Row(screen, row), page2[row].substr(0, 80)) << row;
    }
}

TEST_F(LongViewPages, FieldBytesReachTheScreenAsTheFileHoldsThem) {
    std::string bytes = LetteredHomeBytes();
    // The explicit length carries the string past its zero byte and makes it exactly as wide as
    // the street name.
    const std::string controls{"\x07\x1b[2J\r\n\x00\x08\x0c\x7f\xff\x01\x1a\x09\x0b\x1b]0;x\x07",
                               20};
    // Offset 29, width 20 is the street name. Replacing it with the same number of bytes keeps
    // every later field at its offset.
    bytes.replace(29, 20, controls);
    viewer::State.currentHomePages = viewer::BuildLongViewPages(RecordFrom(bytes));
    platform::ResetVideo();
    viewer::DrawLongViewPage(1);
    const platform::ScreenSnapshot screen = platform::TakeSnapshot();
    EXPECT_EQ(Text(screen, 7, 20, 20), controls);
    // The city still starts at column 40, which shows that no control byte moved the cursor or was
    // dropped.
    EXPECT_EQ(Text(screen, 7, 40, 37), "  HHHHHHHHHHHHHHHHHHHH  AAA  B      C");
    EXPECT_EQ(Row(screen, 8).substr(0, 1), " ");
}

}  // namespace
