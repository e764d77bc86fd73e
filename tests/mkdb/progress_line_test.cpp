// Tests of the progress line: nothing for short runs or when standard error is no terminal,
// redrawn in place at most four times a second with the rate, and cleared before the end.
#include "mkdb/progress_line.h"

#include <gtest/gtest.h>

#include <sstream>

namespace mkdb {
namespace {

using namespace std::chrono_literals;

TEST(ProgressLineTest, DrawsInPlaceAFewTimesASecondAndClears) {
    std::ostringstream out;
    auto now = std::chrono::steady_clock::time_point{};
    {
        ProgressLine line(out, true, "exporting BIG", [&] { return now; });
        now += 100ms;
        line.Update(1999, 32766);  // too few homes yet
        EXPECT_EQ(out.str(), "");
        now += 900ms;
        line.Update(2000, 32766);
        EXPECT_EQ(out.str(), "\rexporting BIG: 2,000 of 32,766 homes, 2,000 homes a second");
        now += 100ms;
        line.Update(2100, 32766);  // within a quarter of a second: not drawn
        now += 150ms;
        line.Update(32766, 32766);
        line.Clear();
    }
    // The last line is 60 characters: the clearing blanks cover exactly it.
    EXPECT_EQ(out.str(),
              "\rexporting BIG: 2,000 of 32,766 homes, 2,000 homes a second"
              "\rexporting BIG: 32,766 of 32,766 homes, 26,212 homes a second"
              "\r" +
                  std::string(60, ' ') + "\r");
}

TEST(ProgressLineTest, ShowsTheShareOfTheFileAndNothingWithoutATerminal) {
    std::ostringstream out;
    auto now = std::chrono::steady_clock::time_point{};
    ProgressLine line(out, true, "building NORTH", [&] { return now; });
    now += 2s;
    line.UpdateShare(5000, 0.369, "homes.csv");
    EXPECT_EQ(out.str(), "\rbuilding NORTH: 5,000 homes, 36% of homes.csv, 2,500 homes a second");

    std::ostringstream quiet;
    ProgressLine none(quiet, false, "building NORTH", [&] { return now; });
    now += 2s;
    none.UpdateShare(5000, 0.5, "homes.csv");
    none.Clear();
    EXPECT_EQ(quiet.str(), "");
}

TEST(ProgressLineTest, NumbersHaveThousandsSeparators) {
    EXPECT_EQ(WithThousands(0), "0");
    EXPECT_EQ(WithThousands(999), "999");
    EXPECT_EQ(WithThousands(1000), "1,000");
    EXPECT_EQ(WithThousands(32766), "32,766");
    EXPECT_EQ(WithThousands(1234567), "1,234,567");
}

}  // namespace
}  // namespace mkdb
