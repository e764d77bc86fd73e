// Tests of outside text as the builder's messages show it: control bytes escaped, long texts cut.
#include "mkdb/shown_text.h"

#include <gtest/gtest.h>

namespace mkdb {
namespace {

TEST(ShownTextTest, ControlBytesAndBrokenUtf8AreEscaped) {
    const struct {
        std::string_view text;
        std::string_view shown;
    } cases[] = {
        {"Alberta St", "Alberta St"},
        {"\x1b]0;OWNED\x07", "\\x1b]0;OWNED\\x07"},
        {"\x1b[2J\r\n\t", "\\x1b[2J\\x0d\\x0a\\x09"},
        {"DEL\x7f", "DEL\\x7f"},
        {"Caf\xC3\xA9", "Caf\xC3\xA9"},  // é stays as it is
        {"C1 \xC2\x9B"
         "31m",
         "C1 \\xc2\\x9b31m"},  // U+009B, the 8-bit CSI
        {"raw \x9B", "raw \\x9b"},
        {"Caf\xE9", "Caf\\xe9"},  // Latin-1, not UTF-8
        {std::string_view("nul\0x", 5), "nul\\x00x"},
    };
    for (const auto& c : cases) EXPECT_EQ(ShownText(c.text), c.shown) << c.shown;
}

TEST(ShownTextTest, LongTextsAreCutToSixtyCharacters) {
    EXPECT_EQ(ShownText(std::string(60, 'x')), std::string(60, 'x'));
    EXPECT_EQ(ShownText(std::string(61, 'x')), std::string(60, 'x') + "\xE2\x80\xA6");
    EXPECT_EQ(ShownText(std::string(100'000'000, '7')), std::string(60, '7') + "\xE2\x80\xA6");
    std::string accents;
    for (int i = 0; i < 70; ++i) accents += "\xC3\xA9";
    EXPECT_EQ(ShownText(accents), accents.substr(0, 120) + "\xE2\x80\xA6");
    EXPECT_EQ(QuotedText("start of more", true), "\"start of more\xE2\x80\xA6\"");
}

}  // namespace
}  // namespace mkdb
