// A call's call-back token and its phases: the token is found by its first digits and compared
// whole; a call moves only forward through its phases, and never out of its end.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "web/call_back_token.h"
#include "web/call_phase.h"

namespace web {
namespace {

// Checks how a call-back token is written, made, compared and cut down to its call's id, then
// which moves between call phases are allowed. The token tests use fixed strings, except the one
// that asks for new tokens and can only check their form and that they differ. The phase tests ask
// CallMayMove about single pairs, first from a table of chosen moves and then across every phase
// listed for the two rules that have no exception.
TEST(CallBackTokenTest, ATokenIsItsBytesInLowercaseHexadecimal) {
    // The length is given because the first byte is zero and would otherwise end the string. Bytes
    // 00 and 0f also show that each byte gives two digits, leading zero included.
    EXPECT_EQ(TokenOfBytes(std::string("\x00\x0f\xa5\xff\x10", 5)), "000fa5ff10");
    EXPECT_EQ(TokenOfBytes(""), "");
}

TEST(CallBackTokenTest, NewTokensAreThirtyTwoBytesLongAndDiffer) {
    std::set<std::string> tokens;
    for (int i = 0; i < 4; ++i) {
        const std::optional<std::string> token = NewCallBackToken();
        // Making a token can fail and give no value, so the test stops here rather than
        // dereference an empty optional.
        ASSERT_TRUE(token.has_value());
        // Two digits for each of the 32 bytes.
        EXPECT_EQ(token->size(), 64U);
        EXPECT_EQ(token->find_first_not_of("0123456789abcdef"), std::string::npos);
        tokens.insert(*token);
    }
    // The set drops duplicates, so a size of 4 means that all four tokens differed.
    EXPECT_EQ(tokens.size(), 4U);
}

struct SameCase {
    const char* name;
    std::string_view a;
    std::string_view b;
    bool same;
};

// The differing digit stands once at each end, so a comparison that skips either end fails. The
// last two rows have unequal lengths, where comparing only the shorter length would wrongly find a
// match.
const SameCase SameCases[] = {
    {"the same digits", "0123456789abcdef0123", "0123456789abcdef0123", true},
    {"the last digit differs", "0123456789abcdef0123", "0123456789abcdef0124", false},
    {"the first digit differs", "0123456789abcdef0123", "1123456789abcdef0123", false},
    {"one is the start of the other", "0123456789abcdef", "0123456789abcdef0123", false},
    {"an empty token is not a longer one", "", "0123", false},
};

TEST(CallBackTokenTest, TokensAreTheSameOnlyWhenEveryDigitIs) {
    for (const SameCase& c : SameCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SameToken(c.a, c.b), c.same);
        // Asked again with the arguments swapped, since the answer must not depend on which token
        // comes first or is longer.
        EXPECT_EQ(SameToken(c.b, c.a), c.same);
    }
}

TEST(CallBackTokenTest, ATokensFirstSixteenDigitsNameItsCall) {
    EXPECT_EQ(CallBackId("0123456789abcdef0123456789abcdef"), "0123456789abcdef");
    EXPECT_EQ(CallBackId("0123456789abcdef"), "0123456789abcdef");
    // A token shorter than sixteen digits is its own id; it is neither padded nor refused.
    EXPECT_EQ(CallBackId("0123"), "0123");
}

struct MoveCase {
    CallPhase from;
    CallPhase to;
    bool may;
    const char* why;
};

// A dropped line returns to Connected only through CallingBack: LineDown to CallingBack to
// Connected. If the new token does not go out, the call falls back to LineDown and may be called
// back again.
const MoveCase MoveCases[] = {
    {CallPhase::Starting, CallPhase::Connected, true, "the door started"},
    {CallPhase::Starting, CallPhase::Ended, true, "refused, or the door failed"},
    {CallPhase::Starting, CallPhase::LineDown, false, "no line is down before a door runs"},
    {CallPhase::Connected, CallPhase::LineDown, true, "the line dropped"},
    {CallPhase::Connected, CallPhase::CallingBack, false, "a call back comes on a line down"},
    {CallPhase::LineDown, CallPhase::CallingBack, true, "the caller called back"},
    {CallPhase::LineDown, CallPhase::Connected, false, "only once the new token went out"},
    {CallPhase::CallingBack, CallPhase::Connected, true, "the token went out"},
    {CallPhase::CallingBack, CallPhase::LineDown, true, "the token did not go out"},
    {CallPhase::DoorClosing, CallPhase::HungUp, true, "the door was slow to end"},
    {CallPhase::DoorClosing, CallPhase::LineDown, false, "a closing door takes no call back"},
    {CallPhase::HungUp, CallPhase::Ended, true, "the door was reaped"},
    {CallPhase::HungUp, CallPhase::HungUp, false, "a door is hung up once"},
    {CallPhase::HungUp, CallPhase::Connected, false, "a hung-up door stays hung up"},
};

TEST(CallPhaseTest, ACallMovesOnlyAlongItsTable) {
    for (const MoveCase& c : MoveCases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(CallMayMove(c.from, c.to), c.may);
    }
}

TEST(CallPhaseTest, NoCallGoesBackToStartingOrOutOfItsEnd) {
    // The list is written by hand, so a phase added to CallPhase is covered here only once it is
    // added too. Starting to Starting and Ended to Ended are among the refused pairs.
    const std::vector<CallPhase> phases{
        CallPhase::Starting,    CallPhase::Connected, CallPhase::LineDown, CallPhase::CallingBack,
        CallPhase::DoorClosing, CallPhase::HungUp,    CallPhase::Ended};
    for (const CallPhase phase : phases) {
        EXPECT_FALSE(CallMayMove(phase, CallPhase::Starting));
        EXPECT_FALSE(CallMayMove(CallPhase::Ended, phase));
    }
}

}  // namespace
}  // namespace web
