// Screen memory's copy brought up to date row by row: each kind of write marks the rows it
// wrote, and the copy ends as a whole snapshot would be.
#include "platform/terminal/video.h"

#include <gtest/gtest.h>

#include <functional>

namespace platform {
namespace {

struct WriteCase {
    const char* name;
    std::function<void()> write;
    RowMask rowsCopied;
};

class UpdateSnapshotTest : public ::testing::TestWithParam<WriteCase> {};

TEST_P(UpdateSnapshotTest, CopiesTheRowsWrittenAndEndsAsTheScreen) {
    ResetVideo();
    Locate(5, 1);
    WriteText("before");
    ScreenSnapshot copy;
    std::uint64_t copiedAt = 0;
    EXPECT_EQ(UpdateSnapshot(copy, copiedAt), AllRows);  // a copy never brought up gets every row
    EXPECT_EQ(UpdateSnapshot(copy, copiedAt), 0u);       // nothing written since

    GetParam().write();
    EXPECT_EQ(UpdateSnapshot(copy, copiedAt), GetParam().rowsCopied);
    const ScreenSnapshot screen = TakeSnapshot();
    EXPECT_EQ(copy.cells, screen.cells);
    EXPECT_EQ(copy.cursor, screen.cursor);
    EXPECT_EQ(copy.clears, screen.clears);
}

constexpr RowMask Row(int row) { return RowMask{1} << (row - 1); }

INSTANTIATE_TEST_SUITE_P(
    Table, UpdateSnapshotTest,
    ::testing::Values(
        WriteCase{"TextOnItsRow", [] { Locate(7, 3), WriteText("abc"); }, Row(7)},
        WriteCase{"TextPastColumn80", [] { Locate(7, 79), WriteText("abcd"); }, Row(7) | Row(8)},
        WriteCase{"LineOnTheBottomRowScrolls", [] { Locate(25, 1), WriteLine("end"); }, AllRows},
        WriteCase{"CellsOfTheClock", [] { PokeCells(2, 69, "12:00:00pm", 4); }, Row(2)},
        WriteCase{"CellsPastTheRowsEnd", [] { PokeCells(2, 78, "12:00", 4); }, Row(2) | Row(3)},
        WriteCase{"Clear", [] { ClearVideo(); }, AllRows},
        WriteCase{"Reset", [] { ResetVideo(); }, AllRows},
        WriteCase{"CursorOnly", [] { Locate(20, 40), SetCursorVisible(false); }, 0u},
        WriteCase{"ColourOnly", [] { SetColour(14, 1); }, 0u}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace platform
