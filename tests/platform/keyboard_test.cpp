// Tests of the keyboard: the decoding of terminal input bytes into PC keys, real input over a
// pipe (typed-ahead keys, end of input, hang-up requests) and the headless key script.
#include "platform/terminal/keyboard.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/terminal/terminal.h"
#include "support/key_names.h"
#include "support/thread_wait.h"

namespace platform::keyboard {

// Checks the way from raw input bytes to keys, at two levels. The decoder tests feed bytes
// straight into a KeyDecoder and drain it, first as if more input may follow and then as if the
// input had gone idle, which shows what it holds back. The pipe and script tests go through
// WaitKey and PollKey, which share one attached input, so each test attaches its own source first.
// This printer lets a failed comparison show status and key in readable form.
void PrintTo(const KeyRead& read, std::ostream* out) {
    *out << "status " << static_cast<int>(read.status) << " key "
         << ::testing::PrintToString(read.key);
}

namespace {

using namespace std::string_literals;
using Keys = std::vector<Key>;

using testsupport::keys::Esc, testsupport::keys::Enter, testsupport::keys::Up,
    testsupport::keys::Down, testsupport::keys::Right;

// Takes keys until the decoder has none to give. With inputIdle false an unfinished sequence stays
// inside the decoder; with true it is given out as keys.
Keys Drain(KeyDecoder& decoder, bool inputIdle) {
    Keys keys;
    while (auto key = decoder.Next(inputIdle)) {
        keys.push_back(*key);
    }
    return keys;
}

// The keys the bytes give while more input may follow, and then once the input has gone idle.
struct Decoded {
    Keys busy;
    Keys idle;
};

Decoded Decode(std::string_view bytes, KeyCharset charset = KeyCharset::Cp437) {
    KeyDecoder decoder;
    decoder.SetCharset(charset);
    decoder.Feed(bytes);
    Decoded decoded;
    decoded.busy = Drain(decoder, false);
    decoded.idle = Drain(decoder, true);
    return decoded;
}

// One plain key for each byte, which is what a sequence that is not recognised falls apart into.
Keys Chars(std::string_view bytes) {
    Keys keys;
    for (const char c : bytes) {
        keys.push_back(Key::Char(c));
    }
    return keys;
}

TEST(KeyDecoderTest, Sequences) {
    // Modifiers are dropped: ESC [ 1 ; 5 C is a plain Right. The function key numbers have a gap,
    // so 15~ is ScanF1 + 4 and 17~, not 16~, is ScanF1 + 5.
    const struct {
        std::string bytes;
        char scanCode;
    } cases[] = {
        {"\x1b[A", ScanUp},        {"\x1b[B", ScanDown},      {"\x1b[C", ScanRight},
        {"\x1b[D", ScanLeft},      {"\x1bOA", ScanUp},        {"\x1bOB", ScanDown},
        {"\x1b[1;5C", ScanRight},  {"\x1b[1;2D", ScanLeft},   {"\x1b[H", ScanHome},
        {"\x1bOH", ScanHome},      {"\x1b[1~", ScanHome},     {"\x1b[7~", ScanHome},
        {"\x1b[F", ScanEnd},       {"\x1b[4~", ScanEnd},      {"\x1b[8~", ScanEnd},
        {"\x1b[2~", ScanInsert},   {"\x1b[3~", ScanDelete},   {"\x1b[5~", ScanPageUp},
        {"\x1b[6~", ScanPageDown}, {"\x1b[5;5~", ScanPageUp}, {"\x1bOP", ScanF1},
        {"\x1bOS", ScanF1 + 3},    {"\x1b[11~", ScanF1},      {"\x1b[15~", ScanF1 + 4},
        {"\x1b[17~", ScanF1 + 5},  {"\x1b[21~", ScanF1 + 9},  {"\x1b[[A", ScanF1},
        {"\x1b[[E", ScanF1 + 4},   {"\x1b[23~", ScanF11},     {"\x1b[24~", ScanF12},
    };
    for (const auto& c : cases) {
        const Decoded decoded = Decode(c.bytes);
        // A whole sequence must give its key in the busy drain, without waiting for idle. The
        // message leaves out the leading ESC, which would disturb the terminal.
        EXPECT_EQ(decoded.busy, Keys{Key::Extended(c.scanCode)}) << c.bytes.substr(1);
        EXPECT_TRUE(decoded.idle.empty());
    }
}

TEST(KeyDecoderTest, EnterAndPlainBytes) {
    // CR LF and CR NUL are one Enter, while two CRs or two LFs are two. The s suffix keeps the
    // bytes from the NUL on, which a plain literal would cut off when converted to a string.
    const struct {
        std::string bytes;
        Keys keys;
    } cases[] = {
        {"\r", {Enter}},
        {"\n", {Enter}},
        {"\r\n", {Enter}},
        {"\r\0"s, {Enter}},
        {"\r\r", {Enter, Enter}},
        {"\n\n", {Enter, Enter}},
        {"a\r\nb\n", {Key::Char('a'), Enter, Key::Char('b'), Enter}},
        {"x\0y"s, {Key::Char('x'), Key::Char('y')}},  // NUL is line padding
        {"\xe9\x81\xff", Chars("\xe9\x81\xff")},
        {"\x03\x7f\t", Chars("\x03\x7f\t")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Decode(c.bytes).busy, c.keys);
    }
}

// Not a CSI or SS3 sequence, or one broken off by a byte no sequence has.
TEST(KeyDecoderTest, MalformedSequencesPassThroughByteByByte) {
    const std::string cases[] = {
        "\x1bx", "\x1bO5", "\x1b[1\x01", "\x1b[2;\x7f", "\x1bO\x1f",
    };
    for (const std::string& bytes : cases) {
        // The last byte already rules a sequence out, so all the bytes come in the busy drain, ESC
        // included.
        EXPECT_EQ(Decode(bytes).busy, Chars(bytes)) << bytes.substr(1);
    }
}

// F11, F12 and every other whole CSI or SS3 sequence: one key, which no screen takes.
TEST(KeyDecoderTest, WellFormedSequencesNotKnownAreOneUnknownKey) {
    const Key unknown = Key::Extended(ScanUnknown);
    // A sequence ends at its final byte, so the x after 29~ is a key of its own. ESC [ [ followed
    // by a control byte gives the unknown key, and the control byte is kept.
    const struct {
        std::string bytes;
        Keys keys;
    } cases[] = {
        {"\x1b[23~", {Key::Extended(ScanF11)}},
        {"\x1b[24~", {Key::Extended(ScanF12)}},
        {"\x1b[24;2~", {Key::Extended(ScanF12)}},  // shift-F12
        {"\x1b[Z", {unknown}},                     // shift-Tab
        {"\x1b[99~", {unknown}},
        {"\x1b[29~x", {unknown, Key::Char('x')}},
        {"\x1b[<0;1;1M", {unknown}},  // a mouse report
        {"\x1b[?1A", {unknown}},
        {"\x1b[1 q", {unknown}},  // with an intermediate byte
        {"\x1b[E", {unknown}},    // keypad 5
        {"\x1bOj", {unknown}},    // keypad *
        {"\x1b[[Z", {unknown}},
        {"\x1b[[\x01", {unknown, Key::Char('\x01')}},
    };
    for (const auto& c : cases) {
        const Decoded decoded = Decode(c.bytes);
        EXPECT_EQ(decoded.busy, c.keys) << c.bytes.substr(1);
        EXPECT_TRUE(decoded.idle.empty()) << c.bytes.substr(1);
    }
    EXPECT_EQ(ScanF11, '\x85');
    EXPECT_EQ(ScanF12, '\x86');
    EXPECT_TRUE(unknown.IsExtended());
    // The scan code is zero, so only IsExtended tells this key from one with no scan code.
    EXPECT_EQ(unknown.ScanCode(), '\0');
}

TEST(KeyDecoderTest, EscapeAndPartialSequencesWaitForIdle) {
    // In x ESC the x comes at once and the ESC only when idle, since it may start a sequence. In
    // ESC ESC [ A the second ESC settles that the first stood alone, so nothing is left for idle.
    const struct {
        std::string bytes;
        Keys busy;
        Keys idle;
    } cases[] = {
        {"\x1b", {}, {Esc}},
        {"\x1b[", {}, Chars("\x1b[")},
        {"\x1b[1;", {}, Chars("\x1b[1;")},
        {"\x1bO", {}, Chars("\x1bO")},
        {"x\x1b", {Key::Char('x')}, {Esc}},
        {"\x1b\x1b[A", {Esc, Up}, {}},
        {"x\x1b[Ay", {Key::Char('x'), Up, Key::Char('y')}, {}},
    };
    for (const auto& c : cases) {
        const Decoded decoded = Decode(c.bytes);
        EXPECT_EQ(decoded.busy, c.busy) << c.bytes;
        EXPECT_EQ(decoded.idle, c.idle) << c.bytes;
    }
}

TEST(KeyDecoderTest, OverlongSequenceIsNotHeld) {
    // An endless run of parameter digits must not be held forever. After these 102 bytes the
    // decoder has given up on the sequence before any key is taken, and hands all of them out as
    // plain keys.
    const std::string bytes = "\x1b[" + std::string(100, '1');
    KeyDecoder decoder;
    decoder.Feed(bytes);
    EXPECT_FALSE(decoder.HoldingPrefix());
    EXPECT_EQ(Drain(decoder, false), Chars(bytes));
}

TEST(KeyDecoderTest, SequencesAndEnterSplitAcrossFeeds) {
    KeyDecoder decoder;
    decoder.Feed("a\x1b[");
    EXPECT_EQ(decoder.Next(false), Key::Char('a'));
    EXPECT_EQ(decoder.Next(false), std::nullopt);
    EXPECT_TRUE(decoder.HoldingPrefix());
    // The first two bytes complete the held ESC [ into Page Up, and the CR gives its Enter without
    // waiting to see whether a LF follows.
    decoder.Feed("5~\r");
    EXPECT_EQ(decoder.Next(false), Key::Extended(ScanPageUp));
    EXPECT_EQ(decoder.Next(false), Enter);
    // The Enter has already been handed out, so this LF is swallowed as the second half of CR LF.
    decoder.Feed("\nb");
    EXPECT_EQ(decoder.Next(false), Key::Char('b'));
    EXPECT_TRUE(decoder.Empty());
}

// ---- Keys from a UTF-8 terminal ---------------------------------------------------------------

const Key Unknown = Key::Extended(ScanUnknown);
Key Pc(unsigned char character) { return Key::Char(static_cast<char>(character)); }

// One key press is one key: the PC character where code page 437 has one (from 128 up), the
// unknown key (which no screen takes) where it has none, and one unknown key for each sequence
// that is not UTF-8.
TEST(KeyDecoderTest, Utf8CharactersAreOneKeyEach) {
    const struct {
        const char* what;
        std::string bytes;
        Keys keys;
    } cases[] = {
        {"e acute", "\xc3\xa9", {Pc(0x82)}},
        {"u umlaut", "\xc3\xbc", {Pc(0x81)}},
        {"capital C cedilla", "\xc3\x87", {Pc(0x80)}},
        {"sharp s", "\xc3\x9f", {Pc(0xE1)}},
        {"Greek beta, the PC's sharp s", "\xce\xb2", {Pc(0xE1)}},
        {"no-break space", "\xc2\xa0", {Pc(0xFF)}},
        {"pound sign", "\xc2\xa3", {Pc(0x9C)}},
        {"box corner", "\xe2\x94\x8c", {Pc(0xDA)}},
        {"euro sign: none in code page 437", "\xe2\x82\xac", {Unknown}},
        {"an emoji", "\xf0\x9f\x98\x80", {Unknown}},
        {"CJK letter", "\xe4\xb8\xad", {Unknown}},
        {"smiley, the glyph of byte 1, is no Ctrl-A", "\xe2\x98\xba", {Unknown}},
        {"left arrow, the glyph of ESC, is no ESC", "\xe2\x86\x90", {Unknown}},
        {"house, the glyph of byte 127", "\xe2\x8c\x82", {Unknown}},
        {"a C1 control", "\xc2\x85", {Unknown}},
        {"between letters", "a\xc3\xa9" "b", {Key::Char('a'), Pc(0x82), Key::Char('b')}},
        {"two in a row", "\xc3\xa9\xe2\x82\xac", {Pc(0x82), Unknown}},
        {"before an arrow key", "\xc3\xbc\x1b[A", {Pc(0x81), Up}},
        {"before ENTER", "\xc3\xa9\r\n", {Pc(0x82), Enter}},
        // Not UTF-8: each broken sequence is one key, and the byte that broke it its own.
        {"a lead byte and a letter", "\xc3" "A", {Unknown, Key::Char('A')}},
        {"three-byte lead broken after two", "\xe2\x82" "x", {Unknown, Key::Char('x')}},
        {"a lead byte before ESC", "\xc3\x1b[B", {Unknown, Down}},
        {"a stray continuation byte", "\xa9", {Unknown}},
        {"stray continuation bytes", "\x80\xbf", {Unknown, Unknown}},
        {"overlong NUL", "\xc0\x80", {Unknown}},
        {"overlong slash", "\xe0\x80\xaf", {Unknown}},
        {"a surrogate", "\xed\xa0\x80", {Unknown}},
        {"past U+10FFFF", "\xf4\x90\x80\x80", {Unknown}},
        {"a byte no UTF-8 has", "\xff", {Unknown}},
        {"a five-byte lead of old", "\xf8\x88", {Unknown, Unknown}},
        {"Latin-1 e acute, then a letter", "\xe9z", {Unknown, Key::Char('z')}},
    };
    for (const auto& c : cases) {
        const Decoded decoded = Decode(c.bytes, KeyCharset::Utf8);
        EXPECT_EQ(decoded.busy, c.keys) << c.what;
        EXPECT_TRUE(decoded.idle.empty()) << c.what;
    }
}

// A character begun waits for the rest as an ESC does; what never comes whole is one key.
TEST(KeyDecoderTest, Utf8CharacterBegunWaitsForIdle) {
    const struct {
        std::string bytes;
        Keys busy;
        Keys idle;
    } cases[] = {
        {"\xc3", {}, {Unknown}},
        {"\xe2\x82", {}, {Unknown}},
        {"\xf0\x9f\x98", {}, {Unknown}},
        {"x\xc3", {Key::Char('x')}, {Unknown}},
    };
    for (const auto& c : cases) {
        const Decoded decoded = Decode(c.bytes, KeyCharset::Utf8);
        EXPECT_EQ(decoded.busy, c.busy) << testing::PrintToString(c.bytes);
        EXPECT_EQ(decoded.idle, c.idle) << testing::PrintToString(c.bytes);
    }
    KeyDecoder decoder;
    decoder.SetCharset(KeyCharset::Utf8);
    decoder.Feed("a\xe2");
    EXPECT_TRUE(decoder.EndsInPrefix());
    EXPECT_EQ(decoder.Next(false), Key::Char('a'));
    EXPECT_TRUE(decoder.HoldingPrefix());
    decoder.Feed("\x82");
    EXPECT_EQ(decoder.Next(false), std::nullopt);
    decoder.Feed("\xac\xc3");
    EXPECT_EQ(decoder.Next(false), Unknown);
    EXPECT_TRUE(decoder.HoldingPrefix());
    decoder.Feed("\xa9");
    EXPECT_FALSE(decoder.EndsInPrefix());
    EXPECT_EQ(decoder.Next(false), Pc(0x82));
    EXPECT_TRUE(decoder.Empty());
}

// A code page 437 terminal's bytes are its characters, one key each, as they always were.
TEST(KeyDecoderTest, CodePage437BytesStayOneKeyEach) {
    for (const std::string bytes : {"\xc3\xa9", "\xe2\x82\xac", "\x82\x81\xff", "\xc3"}) {
        const Decoded decoded = Decode(bytes, KeyCharset::Cp437);
        EXPECT_EQ(decoded.busy, Chars(bytes)) << testing::PrintToString(bytes);
    }
}

// ---- Real input over a pipe ---------------------------------------------------------------

class PipeInputTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(pipe2(fds_, O_CLOEXEC), 0); }
    // The keyboard is moved to an empty script before the read end is closed, so that it is not
    // left attached to a closed descriptor.
    void TearDown() override {
        AttachScript({});
        CloseWriter();
        close(fds_[0]);
    }
    void Send(std::string_view bytes) {
        ASSERT_EQ(write(fds_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // Closing the write end is how the reader sees end of input. The -1 keeps TearDown from
    // closing the descriptor again after a test has done so.
    void CloseWriter() {
        if (fds_[1] >= 0) {
            close(fds_[1]);
            fds_[1] = -1;
        }
    }
    int fds_[2] = {-1, -1};
};

KeyRead KeyOf(Key key) { return {KeyStatus::Key, std::move(key)}; }

// The LF of a CR LF comes with the CR or right after it; a LF long after an ENTER is Ctrl-J, an
// ENTER of its own.
TEST(KeyDecoderTest, LineFeedPairsWithTheCarriageReturnOnlyRightAfterIt) {
    using Clock = KeyDecoder::Clock;
    // Times are passed to Feed, so the test covers ten minutes without sleeping.
    const Clock::time_point start = Clock::now();
    const struct {
        const char* name;
        // Milliseconds between the CR and the LF; -1 puts both into one Feed. The limit is
        // inclusive: 100 still pairs, 101 gives a second Enter.
        int laterMilliseconds;
        Keys keys;
    } cases[] = {
        {"in the same read", -1, {Enter}},        {"1 ms later", 1, {Enter}},
        {"100 ms later", 100, {Enter}},           {"101 ms later", 101, {Enter, Enter}},
        {"a second later", 1000, {Enter, Enter}}, {"ten minutes later", 600000, {Enter, Enter}},
    };
    for (const auto& c : cases) {
        KeyDecoder decoder;
        if (c.laterMilliseconds < 0) {
            decoder.Feed("\r\n", start);
        } else {
            decoder.Feed("\r", start);
        }
        Keys keys = Drain(decoder, true);
        if (c.laterMilliseconds >= 0) {
            decoder.Feed("\n", start + std::chrono::milliseconds(c.laterMilliseconds));
            const Keys more = Drain(decoder, true);
            keys.insert(keys.end(), more.begin(), more.end());
        }
        EXPECT_EQ(keys, c.keys) << c.name;
    }
    // Only the byte after the CR pairs: a LF after any other key is an ENTER.
    KeyDecoder decoder;
    decoder.Feed("\rx\n", start);
    EXPECT_EQ(Drain(decoder, true), (Keys{Enter, Key::Char('x'), Enter}));
    decoder.Feed("\r", start);
    EXPECT_EQ(Drain(decoder, true), Keys{Enter});
    decoder.Feed("", start + std::chrono::seconds(5));  // a read with nothing for the keys
    // The empty read must not restart the pairing time. If it did, this LF would seem to come 0 ms
    // after the CR and be swallowed, though it is 5 seconds late.
    decoder.Feed("\n", start + std::chrono::seconds(5));
    EXPECT_EQ(Drain(decoder, true), Keys{Enter});
}

TEST_F(PipeInputTest, TypedAheadKeysComeBeforeTheHangUp) {
    // Everything is written and the writer closed before attaching, so end of input is already
    // there at the first wait. The lone ESC at the end must still come out as a key.
    Send("x\x1b[Bq\x1b");
    CloseWriter();
    AttachInput(fds_[0]);
    EXPECT_EQ(WaitKey(), KeyOf(Key::Char('x')));
    EXPECT_EQ(PollKey(), KeyOf(Down));
    EXPECT_EQ(WaitKey(), KeyOf(Key::Char('q')));
    EXPECT_EQ(WaitKey(), KeyOf(Esc));
    EXPECT_EQ(WaitKey().status, KeyStatus::HungUp);
    // The hang-up is lasting: each later read reports it again.
    EXPECT_EQ(PollKey().status, KeyStatus::HungUp);
}

TEST_F(PipeInputTest, NothingTypedIsNothing) {
    AttachInput(fds_[0]);
    EXPECT_EQ(PollKey().status, KeyStatus::Nothing);
    Send("\x1b");
    EXPECT_EQ(PollKey(), KeyOf(Esc));  // after the ESC delay
    Send("\x1b[6~");
    EXPECT_EQ(PollKey(), KeyOf(Key::Extended(ScanPageDown)));
}

TEST_F(PipeInputTest, HangUpRequestWakesABlockedWait) {
    AttachInput(fds_[0]);
    // Taken outside the lambda, where it would name the requester's own thread.
    const pid_t waiter = testsupport::CurrentThreadId();
    std::thread requester([waiter] {
        // Once the wait for a key is blocked in its poll.
        EXPECT_TRUE(testsupport::WaitUntilThreadBlockedIn(waiter, {SYS_poll, SYS_ppoll}));
        RequestHangUp();
    });
    const KeyRead read = WaitKey();
    requester.join();
    EXPECT_EQ(read.status, KeyStatus::HungUp);
    // Bytes that arrive after the hang-up are no longer given out as keys.
    Send("late");
    EXPECT_EQ(PollKey().status, KeyStatus::HungUp);
}

TEST_F(PipeInputTest, HangUpRequestWinsOverWaitingKeys) {
    Send("abc");
    AttachInput(fds_[0]);
    EXPECT_EQ(PollKey(), KeyOf(Key::Char('a')));
    RequestHangUp();
    EXPECT_EQ(PollKey().status, KeyStatus::HungUp);
    Send("d");
    AttachInput(fds_[0]);  // a new session forgets the request
    // The key is d and not b, so attaching also drops the b and c left over from the session
    // before.
    EXPECT_EQ(WaitKey(), KeyOf(Key::Char('d')));
}

// A scan's check-in reads the line and takes a key with one look at the line: the keys, the
// lone ESC, the nothing and the hang-up that reading and then polling give.
TEST_F(PipeInputTest, ReadAndPollKeyGivesWhatReadingThenPollingGives) {
    Send("x\x1b[Bq\x1b");
    AttachInput(fds_[0]);
    EXPECT_EQ(ReadAndPollKey(), KeyOf(Key::Char('x')));
    EXPECT_EQ(ReadAndPollKey(), KeyOf(Down));
    EXPECT_EQ(ReadAndPollKey(), KeyOf(Key::Char('q')));
    EXPECT_EQ(ReadAndPollKey(), KeyOf(Esc));  // the lone ESC after its delay
    EXPECT_EQ(ReadAndPollKey().status, KeyStatus::Nothing);
    Send("\x1b[6~a");
    EXPECT_EQ(ReadAndPollKey(), KeyOf(Key::Extended(ScanPageDown)));
    EXPECT_EQ(ReadAndPollKey(), KeyOf(Key::Char('a')));
    Send("b");
    CloseWriter();
    EXPECT_EQ(ReadAndPollKey(), KeyOf(Key::Char('b')));  // typed before the line closed
    EXPECT_EQ(ReadAndPollKey().status, KeyStatus::HungUp);
}

TEST_F(PipeInputTest, ReadAndPollKeyHandsOutAHangUpRequestFirst) {
    Send("abc");
    AttachInput(fds_[0]);
    EXPECT_EQ(ReadAndPollKey(), KeyOf(Key::Char('a')));
    RequestHangUp();
    EXPECT_EQ(ReadAndPollKey().status, KeyStatus::HungUp);
    AttachInput(fds_[0]);  // a new session forgets the request
}

// A check-in reads the line only once its interval has passed since the line was last read, and
// then keeps the time of this read.
TEST_F(PipeInputTest, LineReadDueOnlyOnceItsIntervalHasPassed) {
    using Clock = std::chrono::steady_clock;
    const auto hour = std::chrono::hours(1);
    AttachInput(fds_[0]);
    const Clock::time_point lastRead = Clock::now();
    Clock::time_point readAt = lastRead;
    EXPECT_FALSE(LineReadDue(hour, readAt));
    EXPECT_EQ(readAt, lastRead);
    readAt = lastRead - 2 * hour;
    EXPECT_TRUE(LineReadDue(hour, readAt));
    EXPECT_GE(readAt, lastRead);
    EXPECT_FALSE(LineReadDue(hour, readAt));
}

// A headless script's keys come from polls alone: every check-in polls it.
TEST(ScriptInputTest, LineReadDueAtEveryCheckInOfAScript) {
    AttachScript({Key::Char('x')});
    const auto lastRead = std::chrono::steady_clock::now();
    auto readAt = lastRead;
    EXPECT_TRUE(LineReadDue(std::chrono::hours(1), readAt));
    EXPECT_TRUE(LineReadDue(std::chrono::hours(1), readAt));
    EXPECT_EQ(ReadAndPollKey(), KeyOf(Key::Char('x')));
    AttachScript({});
}

TEST(InputErrorTest, UnreadableInputIsAHangUp) {
    // A directory polls as readable but every read fails.
    const int directory = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(directory, 0);
    AttachInput(directory);
    EXPECT_EQ(WaitKey().status, KeyStatus::HungUp);
    AttachScript({});
    close(directory);
}

// ---- Headless -----------------------------------------------------------------------------

TEST(ScriptInputTest, ReadAndPollKeyTakesTheScriptsKeys) {
    terminal::Detach();
    AttachScript({Key::Char('q'), Esc});
    EXPECT_EQ(ReadAndPollKey(), KeyOf(Key::Char('q')));
    EXPECT_EQ(ReadAndPollKey(), KeyOf(Esc));
    EXPECT_EQ(ReadAndPollKey().status, KeyStatus::HungUp);
    AttachScript({});
}

TEST(ScriptInputTest, KeysInOrderThenHangUpWithTheObserverAtEachWait) {
    terminal::Detach();
    int waits = 0;
    AttachScript({Key::Char('a'), Up, Enter}, [&waits] { ++waits; });
    EXPECT_EQ(WaitKey(), KeyOf(Key::Char('a')));
    EXPECT_EQ(PollKey(), KeyOf(Up));
    EXPECT_EQ(WaitKey(), KeyOf(Enter));
    EXPECT_EQ(WaitKey().status, KeyStatus::HungUp);
    EXPECT_EQ(PollKey().status, KeyStatus::HungUp);
    // WaitKey was called three times, the last one ending in the hang-up; the two PollKey calls do
    // not run the observer.
    EXPECT_EQ(waits, 3);
}

}  // namespace
}  // namespace platform::keyboard
