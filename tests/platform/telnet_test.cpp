// The telnet layer: negotiation taken out of the input and answered once, IAC IAC as one byte
// 255, Enter from a telnet client as one ENTER, and 255 doubled in the output of a telnet line.
#include "platform/terminal/telnet.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/terminal/console.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/terminal.h"
#include "platform/terminal/video.h"
#include "support/read_available.h"

namespace platform::telnet {
namespace {

using platform::keyboard::Key;

// Feeds telnet byte streams to InputFilter on its own, then runs the real console over a socket
// pair with the test playing the client. In the filter tests, Feed returns the data left for the
// program while the answers gather until TakeReplies collects them; Offer starts the negotiation
// and changes how later answers are treated. The console tests send keys, delayed answers or
// screen text through the same protocol and look at the decoded keys, the chosen encoding or the
// bytes sent. Byte strings are built from numbers, so that zeros and 255 can stand in them.
std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (const int value : values) bytes.push_back(static_cast<char>(value));
    return bytes;
}

// The filter refuses the first two, which are options; the other three are commands with no option
// byte after them and are dropped without a reply.
constexpr int Naws = 31, TerminalType = 24, Nop = 241, GoAhead = 249, AreYouThere = 246;

// One Feed call: `data` is what the program should still see of `input`, and `replies` what goes
// back to the client.
struct FilterCase {
    const char* what;
    std::string input;
    std::string data;
    std::string replies;
};

class Filter : public ::testing::TestWithParam<FilterCase> {};

TEST_P(Filter, TakesOutCommandsAndAnswersRequests) {
    InputFilter filter;
    EXPECT_EQ(filter.Feed(GetParam().input), GetParam().data);
    EXPECT_EQ(filter.TakeReplies(), GetParam().replies);
}

// A reply is sent only when a request would change the state: the second Do for echo finds it
// already on and gets nothing, while Dont after Do gets Wont. Inside a subnegotiation IAC IAC is a
// data byte, so the block runs on to IAC SubEnd and only "xy" remains. The Enter case gives its
// length of 4 because a plain literal would end at the zero byte.
INSTANTIATE_TEST_SUITE_P(
    Inputs, Filter,
    ::testing::Values(
        FilterCase{"plainData", "abc\r\n", "abc\r\n", ""},
        FilterCase{"doubledIac", "a" + Bytes({Iac, Iac}) + "b",
                   "a\xff"
                   "b",
                   ""},
        FilterCase{"refusedWill", Bytes({Iac, Will, Naws}), "", Bytes({Iac, Dont, Naws})},
        FilterCase{"refusedDo", Bytes({Iac, Do, TerminalType}), "",
                   Bytes({Iac, Wont, TerminalType})},
        FilterCase{"agreedDo", Bytes({Iac, Do, OptionEcho}), "", Bytes({Iac, Will, OptionEcho})},
        FilterCase{"agreedWill", Bytes({Iac, Will, OptionSuppressGoAhead}), "",
                   Bytes({Iac, Do, OptionSuppressGoAhead})},
        FilterCase{"theyMayNotEcho", Bytes({Iac, Will, OptionEcho}), "",
                   Bytes({Iac, Dont, OptionEcho})},
        FilterCase{"askedTwiceAnsweredOnce", Bytes({Iac, Do, OptionEcho, Iac, Do, OptionEcho}), "",
                   Bytes({Iac, Will, OptionEcho})},
        FilterCase{"offAlreadyOff", Bytes({Iac, Wont, OptionEcho, Iac, Dont, OptionEcho}), "", ""},
        FilterCase{"onThenOff", Bytes({Iac, Do, OptionEcho, Iac, Dont, OptionEcho}), "",
                   Bytes({Iac, Will, OptionEcho, Iac, Wont, OptionEcho})},
        FilterCase{"subnegotiation",
                   "x" + Bytes({Iac, SubBegin, Naws, 0, 80, Iac, Iac, 24, Iac, SubEnd}) + "y", "xy",
                   ""},
        FilterCase{"otherCommands",
                   Bytes({Iac, Nop}) + "a" + Bytes({Iac, GoAhead, Iac, AreYouThere}), "a", ""},
        FilterCase{"enterFromATelnetClient", std::string("\r\0\r\n", 4), std::string("\r\0\r\n", 4),
                   ""}),
    [](const auto& info) { return std::string(info.param.what); });

// The filter must remember an unfinished command between calls: here even IAC and the byte after
// it arrive in separate Feed calls.
TEST(FilterPieces, ACommandSplitAcrossReadsIsStillACommand) {
    InputFilter filter;
    const std::string stream =
        "ab" + Bytes({Iac, Iac, Iac, Do, OptionEcho, Iac, SubBegin, Naws, 1, Iac, SubEnd}) + "c";
    std::string data;
    for (const char byte : stream) data += filter.Feed(std::string(1, byte));
    // The literal is split because `\xff` followed directly by `c` would be read as one longer hex
    // escape.
    EXPECT_EQ(data,
              "ab\xff"
              "c");
    EXPECT_EQ(filter.TakeReplies(), Bytes({Iac, Will, OptionEcho}));
}

// After Offer, an agreement or refusal from the client settles a question this side has asked.
// Replying to it would be a fresh request to the client and could start a loop.
TEST(FilterOffer, AClientAgreeingToTheOfferIsNotAnswered) {
    InputFilter filter;
    const std::string offer = filter.Offer();
    EXPECT_NE(offer.find(Bytes({Iac, Will, OptionEcho})), std::string::npos);
    EXPECT_NE(offer.find(Bytes({Iac, Will, OptionSuppressGoAhead})), std::string::npos);
    EXPECT_NE(offer.find(Bytes({Iac, Do, OptionBinary})), std::string::npos);
    filter.Feed(Bytes({Iac, Do, OptionEcho, Iac, Do, OptionSuppressGoAhead, Iac, Wont, OptionBinary,
                       Iac, Will, OptionSuppressGoAhead}));
    EXPECT_EQ(filter.TakeReplies(), "");
}

// Two ends of this kind answering each other fall quiet within a few exchanges.
TEST(FilterOffer, TwoEndsNeverKeepAnsweringEachOther) {
    // Both ends offer before either has read anything, so the two offers cross and each end sees
    // the other's requests while its own are still open.
    InputFilter server;
    InputFilter client;
    std::string toClient = server.Offer();
    std::string toServer = client.Offer();
    int rounds = 0;
    // The cap of 10 ends the loop if the ends never fall quiet; the check below allows 3 rounds at
    // most.
    for (; rounds < 10 && !(toClient.empty() && toServer.empty()); ++rounds) {
        client.Feed(toClient);
        server.Feed(toServer);
        // Replies are collected only after both ends have been fed, so each round carries one
        // message in each direction.
        toClient = server.TakeReplies();
        toServer = client.TakeReplies();
    }
    EXPECT_LT(rounds, 4);
}

// Whether the other end has answered this side's offer: an answer to an option asked for,
// agreed or refused, counts; a request of the client's own does not.
TEST(FilterOffer, AnAnswerToTheOfferIsSeen) {
    const struct {
        const char* what;
        bool offered;
        std::string input;
        bool answered;
    } cases[] = {
        {"nothing yet", true, "", false},
        {"an agreement", true, Bytes({Iac, Do, OptionEcho}), true},
        {"a refusal", true, Bytes({Iac, Wont, OptionBinary}), true},
        {"a request of its own", true, Bytes({Iac, Will, Naws, Iac, Do, TerminalType}), false},
        {"nothing offered", false, Bytes({Iac, Do, OptionEcho}), false},
    };
    for (const auto& c : cases) {
        InputFilter filter;
        // The same Do for echo counts as an answer only after Offer; without it, it is a request
        // of the client's own.
        if (c.offered) filter.Offer();
        filter.Feed(c.input);
        EXPECT_EQ(filter.OfferAnswered(), c.answered) << c.what;
    }
}

// Each 255 is escaped by itself, so a pair already in the output becomes four bytes and is not
// taken for an escaped one.
TEST(Escape, Byte255IsDoubledAndNothingElseChanges) {
    EXPECT_EQ(EscapeOutput("abc"), "abc");
    EXPECT_EQ(EscapeOutput(Bytes({'a', 255, 'b', 255, 255})),
              Bytes({'a', 255, 255, 'b', 255, 255, 255, 255}));
}

// ---- A telnet line on the real console ------------------------------------------------------

using testsupport::ReadAvailable;

// True when every 255 of the stream comes as a pair.
bool EveryIacDoubled(const std::string& stream) {
    for (std::size_t i = 0; i < stream.size(); ++i) {
        if (static_cast<unsigned char>(stream[i]) != Iac) continue;
        if (i + 1 >= stream.size() || static_cast<unsigned char>(stream[i + 1]) != Iac) {
            return false;
        }
        // Steps over the second byte of the pair, so that it is not taken as the start of another.
        // Three 255s in a row therefore fail: the third has no partner.
        ++i;
    }
    return true;
}

// The console reads and writes line_[0]; the test holds line_[1] and acts as the client.
class TelnetLine : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, line_), 0);
        // Non-blocking, so that reading the client's end returns when nothing is waiting instead
        // of stopping the test.
        fcntl(line_[1], F_SETFL, fcntl(line_[1], F_GETFL) | O_NONBLOCK);
        ResetVideo();
    }
    void TearDown() override {
        // The console is closed while its descriptor is still open, and a headless one takes its
        // place before the line goes away.
        console::CloseConsole();
        console::OpenHeadlessConsole({});
        close(line_[0]);
        close(line_[1]);
    }
    // A short write counts as a failure too, since half a sequence would test something else.
    void Send(const std::string& bytes) {
        ASSERT_EQ(write(line_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    int line_[2] = {-1, -1};
};

TEST_F(TelnetLine, KeysComeWithoutNegotiationAndEnterOnce) {
    console::OpenRealConsole(line_[0], line_[0], terminal::Encoding::Cp437, 25,
                             LineProtocol::Telnet);
    // The zero after the first `\r` and the `\n` after the second belong to their Enter and give
    // no key of their own. The doubled 255 is one character, and the request before `z` must
    // vanish between two keys.
    Send(Bytes({Iac, Do, OptionEcho, Iac, Will, Naws, Iac, SubBegin, Naws, 0, 80, 0, 25, Iac,
                SubEnd}) +
         "a\r" + std::string(1, '\0') + "b\r\n" + Bytes({Iac, Iac}) + "\x1b[A" +
         Bytes({Iac, Do, TerminalType}) + "z");
    const Key expected[] = {Key::Char('a'),    Key::Enter, Key::Char('b'), Key::Enter,
                            Key::Char('\xff'), Key::Up,    Key::Char('z')};
    for (const Key key : expected) {
        const keyboard::KeyRead read = keyboard::WaitKey();
        EXPECT_EQ(read.status, keyboard::KeyStatus::Key);
        EXPECT_EQ(read.key, key);
    }
    const std::string sent = ReadAvailable(line_[1]);
    // A new filter produces the same offer as the console's, so the expected bytes need not be
    // written out here.
    const std::string offer = InputFilter().Offer();
    EXPECT_NE(sent.find(offer), std::string::npos);
    EXPECT_NE(sent.find(Bytes({Iac, Dont, Naws})), std::string::npos);
    EXPECT_NE(sent.find(Bytes({Iac, Wont, TerminalType})), std::string::npos);
    // The client's Do for echo agrees to the offer, so no second Will may follow. The search
    // starts at offer.size() to pass over the Will inside the offer itself.
    EXPECT_EQ(sent.find(Bytes({Iac, Will, OptionEcho}), offer.size()), std::string::npos);
}

// The character-set question on a line with a round trip: the client answers this side's offer
// and the cursor report after the given delays (negative: never); the wait is 500 ms, or three
// times the round trip the negotiation showed, at most 3 s.
struct SlowLineCase {
    const char* what;
    LineProtocol protocol;
    int answerAfterMilliseconds;
    int reportAfterMilliseconds;
    terminal::Encoding chosen;
};

class SlowLine : public TelnetLine, public ::testing::WithParamInterface<SlowLineCase> {};

TEST_P(SlowLine, TheCharsetWaitFollowsTheRoundTrip) {
    const SlowLineCase& c = GetParam();
    console::OpenRealConsole(line_[0], line_[0], terminal::Encoding::Cp437, 25, c.protocol);
    // The client needs its own thread because DetectEncoding blocks while it waits for the report.
    std::thread client([this, &c] {
        const auto start = std::chrono::steady_clock::now();
        if (c.answerAfterMilliseconds >= 0) {
            std::this_thread::sleep_until(start +
                                          std::chrono::milliseconds(c.answerAfterMilliseconds));
            Send(Bytes({Iac, Do, OptionEcho, Iac, Do, OptionSuppressGoAhead}));
        }
        std::this_thread::sleep_until(start + std::chrono::milliseconds(c.reportAfterMilliseconds));
        Send("\x1b[1;2R");  // a UTF-8 terminal's answer
    });
    const terminal::Encoding chosen = console::DetectEncoding();
    // Joined before the test returns, because the thread uses `c` and the descriptors that
    // TearDown closes.
    client.join();
    EXPECT_EQ(chosen, c.chosen);
}

using terminal::Encoding;
// An answer after 400 ms gives a wait of about 1200 ms, so a report at 900 is in time and one at
// 1500 is not. Three times 20 ms is below the 500 ms minimum, so 800 is late. With the offer
// unanswered the wait goes on past 500 ms and a report at 1000 still counts; the quiet line gets
// only the 500. A report that is missed leaves Cp437.
INSTANTIATE_TEST_SUITE_P(
    Lines, SlowLine,
    ::testing::Values(
        SlowLineCase{"slow", LineProtocol::Telnet, 400, 900, Encoding::Utf8},
        SlowLineCase{"slow_late_answer", LineProtocol::Telnet, 400, 1500, Encoding::Cp437},
        SlowLineCase{"fast_late_answer", LineProtocol::Telnet, 20, 800, Encoding::Cp437},
        SlowLineCase{"negotiation_unanswered", LineProtocol::Telnet, -1, 1000, Encoding::Utf8},
        SlowLineCase{"quiet_telnet", LineProtocol::QuietTelnet, -1, 800, Encoding::Cp437}),
    [](const auto& info) { return std::string(info.param.what); });

// `doubled` is whether a 255 in the screen text must reach the line as two bytes.
struct OutputCase {
    const char* what;
    LineProtocol protocol;
    bool doubled;
};

class LineOutput : public TelnetLine, public ::testing::WithParamInterface<OutputCase> {};

TEST_P(LineOutput, Byte255IsDoubledOnlyOnATelnetLine) {
    console::OpenRealConsole(line_[0], line_[0], terminal::Encoding::Cp437, 25,
                             GetParam().protocol);
    SetColour(15, 1);  // on blue, so the blank-looking 255 is drawn
    Locate(5, 5);
    WriteText(
        "A\xff"
        "B");
    terminal::Flush();
    const std::string sent = ReadAvailable(line_[1]);
    // The two searches exclude each other for one piece of text: with the byte doubled, `A` 255 is
    // followed by another 255 and not by `B`.
    EXPECT_EQ(sent.find(Bytes({'A', 255, 255, 'B'})) != std::string::npos, GetParam().doubled);
    EXPECT_EQ(sent.find(Bytes({'A', 255, 'B'})) != std::string::npos, !GetParam().doubled);
    if (GetParam().doubled) {
        EXPECT_EQ(sent.find(InputFilter().Offer()), std::string::npos);  // not sent before a wait
        EXPECT_TRUE(EveryIacDoubled(sent));
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, LineOutput,
                         ::testing::Values(OutputCase{"telnet", LineProtocol::Telnet, true},
                                           OutputCase{"plain", LineProtocol::Plain, false}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace platform::telnet
