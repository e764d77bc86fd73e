// The text helpers: only ASCII letters change case, every other byte stays; trims take off
// exactly the blanks asked for.
#include "platform/system/ascii_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace platform::ascii_text {
namespace {

// One text with the results expected of UpperAscii and LowerAscii. Views are used so that a case
// can contain a NUL byte, which needs its length given.
struct CaseFold {
    std::string_view text;
    std::string_view upper;
    std::string_view lower;
};

TEST(AsciiText, OnlyAsciiLettersChangeCase) {
    // The characters @ [ ` { lie directly beside the letter ranges and catch a bound that is off
    // by one.
    const CaseFold cases[] = {
        {"", "", ""},
        {"Salem, OR 97301", "SALEM, OR 97301", "salem, or 97301"},
        {"az@[`{AZ", "AZ@[`{AZ", "az@[`{az"},
        // UTF-8 (é, É) and code page 437 bytes (0x82, 0x90) are not letters here.
        {"caf\xc3\xa9 CAF\xc3\x89 \x82\x90", "CAF\xc3\xa9 CAF\xc3\x89 \x82\x90",
         "caf\xc3\xa9 caf\xc3\x89 \x82\x90"},
        {std::string_view("a\0B", 3), std::string_view("A\0B", 3), std::string_view("a\0b", 3)},
    };
    for (const CaseFold& c : cases) {
        EXPECT_EQ(UpperAscii(c.text), c.upper) << c.text;
        EXPECT_EQ(LowerAscii(c.text), c.lower) << c.text;
    }
    EXPECT_EQ(UpperAscii('q'), 'Q');
    EXPECT_EQ(LowerAscii('Q'), 'q');
    // As a signed char this byte is negative, and it must come back unchanged.
    EXPECT_EQ(UpperAscii('\xe9'), '\xe9');
}

TEST(AsciiText, SameIgnoringCaseComparesWholeTexts) {
    struct Pair {
        std::string_view a;
        std::string_view b;
        bool same;
    };
    // The lengths are tried unequal both ways round, so a comparison that stops at the end of
    // either text fails. "@" and "`" (0x40 and 0x60), like "[" and "{", differ only in the bit
    // that separates upper from lower case, so masking that bit is not enough.
    const Pair cases[] = {
        {"DOOR32.SYS", "door32.sys", true},
        {"Homes.HMS", "HOMES.hms", true},
        {"", "", true},
        {"HOMES", "HOMES.", false},
        {"HOMES.", "HOMES", false},
        {"abc", "abd", false},
        {"@", "`", false},
        {"[", "{", false},
        {"\xc3\xa9", "\xc3\x89", false},
        {"\xc3\xa9", "\xc3\xa9", true},
    };
    for (const Pair& c : cases) EXPECT_EQ(SameIgnoringCase(c.a, c.b), c.same) << c.a << " " << c.b;
}

TEST(AsciiText, TrimsTakeOffTheBlanksAskedFor) {
    struct Trim {
        std::string_view text;
        // A set of characters, not a sequence: each one listed is taken off in any order. With
        // only a space listed, "\t a \t" stays whole because its outermost characters are tabs.
        std::string_view blanks;
        std::string_view start;
        std::string_view end;
        std::string_view both;
    };
    const Trim cases[] = {
        {"  two words  ", " ", "two words  ", "  two words", "two words"},
        {"   ", " ", "", "", ""},
        {"", " ", "", "", ""},
        {"\t a \t", " ", "\t a \t", "\t a \t", "\t a \t"},
        {"\t a \t", " \t", "a \t", "\t a", "a"},
        {" a\r", " \t", "a\r", " a\r", "a\r"},
        {"x", " \t", "x", "x", "x"},
    };
    for (const Trim& c : cases) {
        EXPECT_EQ(TrimmedStart(c.text, c.blanks), c.start) << "[" << c.text << "]";
        EXPECT_EQ(TrimmedEnd(c.text, c.blanks), c.end) << "[" << c.text << "]";
        EXPECT_EQ(Trimmed(c.text, c.blanks), c.both) << "[" << c.text << "]";
    }
    // Spaces are the blanks when none are named.
    EXPECT_EQ(Trimmed("  a\t "), "a\t");
    // The default set of blanks holds for the one-sided trims as well.
    EXPECT_EQ(TrimmedEnd(" a  "), " a");
    EXPECT_EQ(TrimmedStart("  a "), "a ");
}

}  // namespace
}  // namespace platform::ascii_text
