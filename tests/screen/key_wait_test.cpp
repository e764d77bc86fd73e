// The key waits: what ESC, escape sequences, typed-ahead keys and extended keys become.
#include <gtest/gtest.h>

#include "platform/console.h"
#include "platform/process.h"
#include "screen/screen.h"

namespace {

const std::string Esc = "\x1b";

struct KeyWaitCase {
    const char* name;
    std::vector<std::string> script;
    std::string firstKey;   // LastKey after the first WaitForKey
    std::string secondKey;  // after a second WaitForKey; "" when the line is gone by then
};

class KeyWaits : public ::testing::TestWithParam<KeyWaitCase> {};

TEST_P(KeyWaits, TurnTheScriptIntoKeys) {
    const KeyWaitCase& c = GetParam();
    platform::console::OpenHeadlessConsole({c.script.begin(), c.script.end()});
    screen::WaitForKey();
    EXPECT_EQ(screen::State.lastKey, c.firstKey);
    if (c.secondKey.empty()) {
        EXPECT_THROW(screen::WaitForKey(), platform::ProgramEnd);
    } else {
        screen::WaitForKey();
        EXPECT_EQ(screen::State.lastKey, c.secondKey);
    }
    platform::console::CloseConsole();
}

INSTANTIATE_TEST_SUITE_P(
    Table, KeyWaits,
    ::testing::Values(
        KeyWaitCase{"EscAlone", {Esc}, Esc, ""},
        KeyWaitCase{"EscSequenceIsABlank", {Esc, "[", "A", "1", "n"}, " ", "n"},
        KeyWaitCase{"TypedAheadBehindEscAreConsumed", {Esc, "a", "b", "c", "d"}, Esc, "d"},
        KeyWaitCase{"TwoTypedAheadConsumed", {Esc, "a", "b"}, Esc, ""},
        KeyWaitCase{"EscFollowedByOtherThanBracket", {Esc, "O", "[", "x", "y"}, Esc, "y"},
        KeyWaitCase{"ExtendedKeyAsIs", {std::string{'\0', 72}, "q"}, std::string{'\0', 72}, "q"},
        KeyWaitCase{"PlainKeys", {"a", "B"}, "a", "B"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeyWaits, WaitAnyKeyLeavesLastKeyAlone) {
    platform::console::OpenHeadlessConsole({"u", "v"});
    screen::WaitForKey();
    screen::WaitAnyKey();
    EXPECT_EQ(screen::State.lastKey, "u");
    platform::console::CloseConsole();
}

TEST(CommandSets, ToggleSwitchesBothWays) {
    screen::State.activeCommandSet = screen::CommandSet::ArrowSet;
    screen::ToggleCommandSet();
    EXPECT_EQ(screen::State.activeCommandSet, screen::CommandSet::LetterSet);
    screen::ToggleCommandSet();
    EXPECT_EQ(screen::State.activeCommandSet, screen::CommandSet::ArrowSet);
}

}  // namespace
