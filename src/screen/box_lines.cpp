// The lines of the program's boxes, built from the code page 437 box characters.
#include "screen/box_lines.h"

namespace screen {
namespace {

// Builds each box line as a string of one-byte characters, so a string's size is its width on
// screen. The three tabbed rows line up when given the same left, title and right: each is left +
// title + right + 4 wide.
constexpr char UpperLeft = '\xDA', UpperRight = '\xBF', LowerLeft = '\xC0', LowerRight = '\xD9';
constexpr char Horizontal = '\xC4', Vertical = '\xB3', TopTee = '\xC2';

std::string Repeat(char character, std::size_t count) { return std::string(count, character); }

// The count must not be negative: the cast would turn it into a huge size.
std::string Repeat(char character, int count) {
    return Repeat(character, static_cast<std::size_t>(count));
}

}  // namespace

std::string BoxRow(std::string_view inside) { return Vertical + std::string(inside) + Vertical; }

std::string TabbedBoxTop(int left, std::string_view title, int right) {
    return UpperLeft + Repeat(Horizontal, left) + TopTee + Repeat(Horizontal, title.size()) +
           TopTee + Repeat(Horizontal, right) + UpperRight;
}

std::string TabbedBoxTitle(int left, std::string_view title, int right) {
    return BoxRow(Repeat(' ', left) + Vertical + std::string(title) + Vertical +
                  Repeat(' ', right));
}

std::string TabbedBoxUnderTitle(int left, std::string_view title, int right) {
    return BoxRow(Repeat(' ', left) + LowerLeft + Repeat(Horizontal, title.size()) + LowerRight +
                  Repeat(' ', right));
}

// Two wider than `inner`: under a tab with left 3, a 5-character title and right 10, `inner` is 20
// and every row is 22.
std::string BoxBottom(int inner) { return LowerLeft + Repeat(Horizontal, inner) + LowerRight; }

}  // namespace screen
