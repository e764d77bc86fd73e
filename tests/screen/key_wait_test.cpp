// The key waits: what ESC, escape sequences, typed-ahead keys and extended keys become.
#include <gtest/gtest.h>

#include "platform/system/process.h"
#include "platform/terminal/console.h"
#include "screen/screen.h"
#include "support/key_names.h"

namespace {

using platform::keyboard::Key;

using testsupport::keys::Esc;

// One script of keys and what two successive waits make of it. The name ends up in the gtest test
// name, so it must be unique and hold only letters, digits and underscores.
struct KeyWaitCase {
    const char* name;
    std::vector<Key> script;
    Key firstKey;   // what the first WaitForKey gives
    Key secondKey;  // what a second WaitForKey gives; none when the line is gone by then
};

class KeyWaits : public ::testing::TestWithParam<KeyWaitCase> {};

TEST_P(KeyWaits, TurnTheScriptIntoKeys) {
    const KeyWaitCase& c = GetParam();
    platform::console::OpenHeadlessConsole({c.script.begin(), c.script.end()});
    EXPECT_EQ(screen::WaitForKey(), c.firstKey);
    // An empty second key says the script is used up. The wait then ends the program by throwing
    // ProgramEnd, which also proves that the first wait consumed every key left behind the ESC.
    if (c.secondKey.IsNone()) {
        EXPECT_THROW(static_cast<void>(screen::WaitForKey()), platform::ProgramEnd);
    } else {
        EXPECT_EQ(screen::WaitForKey(), c.secondKey);
    }
    platform::console::CloseConsole();
}

// With enough keys waiting, an ESC takes the three behind it along. Only the key directly behind
// it decides the result: '[' gives a blank, anything else gives ESC, even with a '[' further on.
// From ESC a b c d the first wait returns ESC and the second d.
INSTANTIATE_TEST_SUITE_P(
    Table, KeyWaits,
    ::testing::Values(
        KeyWaitCase{"EscAlone", {Esc}, Esc, {}},
        KeyWaitCase{"EscSequenceIsABlank",
                    {Esc, Key::Char('['), Key::Char('A'), Key::Char('1'), Key::Char('n')},
                    Key::Char(' '),
                    Key::Char('n')},
        KeyWaitCase{"TypedAheadBehindEscAreConsumed",
                    {Esc, Key::Char('a'), Key::Char('b'), Key::Char('c'), Key::Char('d')},
                    Esc,
                    Key::Char('d')},
        KeyWaitCase{"TwoTypedAheadConsumed", {Esc, Key::Char('a'), Key::Char('b')}, Esc, {}},
        KeyWaitCase{"EscFollowedByOtherThanBracket",
                    {Esc, Key::Char('O'), Key::Char('['), Key::Char('x'), Key::Char('y')},
                    Esc,
                    Key::Char('y')},
        KeyWaitCase{"ExtendedKeyAsIs", {Key::Up, Key::Char('q')}, Key::Up, Key::Char('q')},
        KeyWaitCase{"PlainKeys", {Key::Char('a'), Key::Char('B')}, Key::Char('a'), Key::Char('B')}),
    [](const auto& info) { return std::string(info.param.name); });

// An any-key wait takes what a key wait would, the keys after an ESC included.
TEST(KeyWaits, WaitAnyKeyTakesOneKeyLikeWaitForKey) {
    // The first any-key wait takes v, the second takes ESC [ A 1 as a single key. Had it taken the
    // ESC alone, the last wait would return '[' instead of w.
    platform::console::OpenHeadlessConsole({Key::Char('u'), Key::Char('v'), Esc, Key::Char('['),
                                            Key::Char('A'), Key::Char('1'), Key::Char('w')});
    EXPECT_EQ(screen::WaitForKey(), Key::Char('u'));
    screen::WaitAnyKey();
    screen::WaitAnyKey();
    EXPECT_EQ(screen::WaitForKey(), Key::Char('w'));
    platform::console::CloseConsole();
}

TEST(CommandSets, ToggleSwitchesBothWays) {
    // The starting set is fixed here because the state is shared; the second toggle brings it
    // back.
    screen::State.activeCommandSet = screen::CommandSet::ArrowSet;
    screen::ToggleCommandSet();
    EXPECT_EQ(screen::State.activeCommandSet, screen::CommandSet::LetterSet);
    screen::ToggleCommandSet();
    EXPECT_EQ(screen::State.activeCommandSet, screen::CommandSet::ArrowSet);
}

}  // namespace
