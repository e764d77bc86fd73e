// Tests of the terminal output: the code page 437 tables, the renderer's bytes for each kind of
// change, and the attached terminal writing to a pipe.
#include "platform/terminal/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <string_view>
#include <thread>

#include "platform/terminal/cp437.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/video.h"
#include "support/read_available.h"
#include "support/thread_wait.h"

namespace platform::terminal {
namespace {

using namespace std::string_literals;

// Checks the path from screen cells to terminal bytes, first in its parts and then as a whole. Put
// fills a snapshot from row and column counted from 1, a Renderer compares it with what it last
// drew and returns only the control sequences and characters needed, and the attached terminal
// sends such output to a descriptor. Most expected strings are exact, so they also fix the order
// of cursor moves, colours and text. The later tests share the program's screen memory, attached
// terminal and keyboard state, which must be reset between them, and use threads to check holding,
// hang-ups and full lines.
void Put(ScreenSnapshot& screen, int row, int column, std::string_view text,
         std::uint8_t attribute = 7) {
    for (const char c : text) {
        screen.cells[(row - 1) * ScreenColumns + (column - 1)] = {static_cast<std::uint8_t>(c),
                                                                  attribute};
        ++column;
    }
}

// A renderer that has already drawn `screen`.
Renderer DrawnRenderer(const ScreenSnapshot& screen, Encoding encoding = Encoding::Utf8) {
    Renderer renderer(encoding);
    // The first frame's bytes are dropped. It leaves the renderer knowing the screen, with the
    // cursor placed and shown, so the tests see just what a later change costs.
    renderer.Render(screen);
    return renderer;
}

// ---- Code page 437 ------------------------------------------------------------------------

TEST(Cp437Test, EveryCharacterFindsItsWayBack) {
    // Byte 0 is left out because it has no way back: U+0000 finds no character in the next test.
    // The round trip also shows that no two of the other 255 bytes share a code point.
    for (int byte = 1; byte < 256; ++byte) {
        const char32_t codePoint = cp437::CodePoint(static_cast<std::uint8_t>(byte));
        EXPECT_EQ(cp437::FromCodePoint(codePoint), byte) << "byte " << byte;
    }
}

// Two code points may lead to one byte: the Greek beta U+03B2 finds 0xE1, which is drawn as
// U+00DF. The line feed U+000A finds nothing, although byte 0x0A has a code point of its own.
TEST(Cp437Test, ReverseLookup) {
    const struct {
        char32_t codePoint;
        std::optional<std::uint8_t> character;
    } cases[] = {
        {U'A', 'A'},
        {U' ', 32},
        {0x2500, 0xC4},
        {0x263A, 0x01},
        {0x2302, 0x7F},
        {0x00A0, 0xFF},
        {0x00E9, 0x82},
        {0x03B2, 0xE1},
        {0x2126, 0xEA},
        {0x0000, std::nullopt},
        {0x000A, std::nullopt},
        {0x20AC, std::nullopt},
        {0x4E2D, std::nullopt},
        {0x1F600, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cp437::FromCodePoint(c.codePoint), c.character)
            << "U+" << std::hex << static_cast<int>(c.codePoint);
    }
}

// U+00E9 is 00011 101001 in bits, which gives C3 A9. A surrogate such as U+D800 and a value above
// U+10FFFF have no valid encoding and become U+FFFD, the bytes EF BF BD.
TEST(Cp437Test, Utf8Encoding) {
    const struct {
        char32_t codePoint;
        std::string bytes;
    } cases[] = {
        {U'A', "A"},
        {0x00E9, "\xC3\xA9"},
        {0x2500, "\xE2\x94\x80"},
        {0x1F600, "\xF0\x9F\x98\x80"},
        {0xD800, "\xEF\xBF\xBD"},
        {0x110000, "\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cp437::EncodeUtf8(c.codePoint), c.bytes);
    }
}

// ---- Glyphs and colours -------------------------------------------------------------------

TEST(GlyphTest, GlyphsInBothEncodings) {
    const struct {
        std::uint8_t character;
        std::string utf8;
        std::string cp437;
    } cases[] = {
        {'A', "A", "A"},          {0xC4, "\u2500", "\xC4"}, {0x18, "\u2191", "^"},
        {0x19, "\u2193", "v"},    {0x1A, "\u2192", ">"},    {0x1B, "\u2190", "<"},
        {0x1E, "\u25B2", "^"},    {0x1F, "\u25BC", "v"},    {0x10, "\u25BA", ">"},
        {0x11, "\u25C4", "<"},    {0x01, "\u263A", "o"},    {0x07, "\u2022", "*"},
        {0x12, "\u2195", "|"},    {0x00, " ", " "},         {0x7F, "\u2302", "?"},
        {0xFF, "\u00A0", "\xFF"}, {0xE1, "\u00DF", "\xE1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GlyphBytes(c.character, Encoding::Utf8), c.utf8) << int{c.character};
        EXPECT_EQ(GlyphBytes(c.character, Encoding::Cp437), c.cp437) << int{c.character};
    }
}

// The low four bits are the foreground, the next three the background and the top bit blink. PC
// colours count blue as 1 and red as 4, ANSI the other way round, so 0x1E (background 1,
// foreground 14) becomes 44 and 93. UTF-8 output uses 90 to 97 for bright colours, code page 437
// output uses bold with 30 to 37. The leading 0 ends any blink or bold left from before.
TEST(AttributeTest, ColoursBrightnessAndBlink) {
    const struct {
        std::uint8_t attribute;
        std::string utf8;
        std::string cp437;
    } cases[] = {
        {0x07, "\x1b[0;37;40m", "\x1b[0;37;40m"},        // light grey on black
        {0x0F, "\x1b[0;97;40m", "\x1b[0;1;37;40m"},      // white
        {0x1E, "\x1b[0;93;44m", "\x1b[0;1;33;44m"},      // yellow on blue
        {0x26, "\x1b[0;33;42m", "\x1b[0;33;42m"},        // brown on green
        {0x4C, "\x1b[0;91;41m", "\x1b[0;1;31;41m"},      // light red on red
        {0x30, "\x1b[0;30;46m", "\x1b[0;30;46m"},        // black on cyan
        {0x84, "\x1b[0;5;31;40m", "\x1b[0;5;31;40m"},    // blinking red
        {0xF9, "\x1b[0;5;94;47m", "\x1b[0;5;1;34;47m"},  // blinking light blue on grey
        {0x55, "\x1b[0;35;45m", "\x1b[0;35;45m"},        // magenta on magenta
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AttributeSequence(c.attribute, Encoding::Utf8), c.utf8) << int{c.attribute};
        EXPECT_EQ(AttributeSequence(c.attribute, Encoding::Cp437), c.cp437) << int{c.attribute};
    }
}

// ---- Renderer -----------------------------------------------------------------------------

TEST(RendererTest, FirstFrameClearsThenDrawsWhatIsNotDefaultBlank) {
    ScreenSnapshot screen;
    Put(screen, 1, 1, "Hi");
    Put(screen, 2, 5, " ", 0x17);  // a blank with a background must be drawn
    Renderer renderer(Encoding::Utf8);
    // "Hi" carries no colours of its own, since the clear has already selected light grey on
    // black. The cursor is placed and shown last, after all drawing.
    EXPECT_EQ(renderer.Render(screen),
              "\x1b[0;37;40m\x1b[2J"
              "\x1b[1;1HHi"
              "\x1b[2;5H\x1b[0;37;44m "
              "\x1b[1;1H\x1b[?25h");
}

// The terminal erases in the colours selected: the clear selects those of most blanks, so that
// no cell is left in the terminal's own background and few need drawing.
TEST(RendererTest, AClearErasesInTheColoursMostBlanksHave) {
    const struct {
        const char* name;
        std::uint8_t blanks;
        std::string expected;
    } cases[] = {
        {"blue screen", 0x17,
         "\x1b[0;37;44m\x1b[2J"
         "\x1b[3;1H\x1b[0;93;44mMenu"
         "\x1b[25;1H\x1b[0;37;40m  "
         "\x1b[1;1H\x1b[?25h"},
        {"black screen, blinking blanks", 0x87,
         "\x1b[0;37;40m\x1b[2J"
         "\x1b[3;1H\x1b[0;93;44mMenu"
         "\x1b[1;1H\x1b[?25h"},
    };
    for (const auto& c : cases) {
        ScreenSnapshot screen;
        for (Cell& cell : screen.cells) cell = {' ', c.blanks};
        Put(screen, 3, 1, "Menu", 0x1E);
        Put(screen, 25, 1, "  ", 0x07);
        Renderer renderer(Encoding::Utf8);
        EXPECT_EQ(renderer.Render(screen), c.expected) << c.name;
    }
}

// Whatever reached the terminal from elsewhere since (line noise, another program's output) is
// gone after a cleared screen: each clear of screen memory is a real clear, with the cells.
TEST(RendererTest, EveryClearOfScreenMemoryClearsTheTerminalAndDrawsTheCells) {
    ScreenSnapshot screen;
    Put(screen, 2, 2, "kept");
    Renderer renderer = DrawnRenderer(screen);
    // The cells stay the same and only the count goes up, which is enough for a full clear and
    // redraw. The render after it sends nothing, because the count is then known.
    ++screen.clears;
    EXPECT_EQ(renderer.Render(screen), "\x1b[0;37;40m\x1b[2J\x1b[2;2Hkept\x1b[1;1H");
    EXPECT_EQ(renderer.Render(screen), "");
    for (Cell& cell : screen.cells) cell = {' ', 0x70};
    Put(screen, 1, 1, "X", 0x70);
    // Two clears since the last frame still cost a single erase. It uses 0x70, black on grey, so
    // the "X" needs no colours either.
    screen.clears += 2;
    EXPECT_EQ(renderer.Render(screen), "\x1b[0;30;47m\x1b[2J\x1b[1;1HX\x1b[1;1H");
}

TEST(RendererTest, NothingChangedSendsNothing) {
    ScreenSnapshot screen;
    Put(screen, 3, 3, "text");
    Renderer renderer = DrawnRenderer(screen);
    EXPECT_EQ(renderer.Render(screen), "");
    Put(screen, 9, 1, " ", 0x8C);  // a blank's foreground and blink do not show
    // Bytes 0 and 0xFF look like the blanks already there, so they are no change. The s suffix
    // keeps the zero byte in the string.
    Put(screen, 9, 2, "\0\xFF"s, 0x07);
    EXPECT_EQ(renderer.Render(screen), "");
}

TEST(RendererTest, ChangedCellsOnlyWithColoursSelectedOnChange) {
    ScreenSnapshot screen;
    Renderer renderer = DrawnRenderer(screen);
    Put(screen, 10, 40, "X");
    EXPECT_EQ(renderer.Render(screen), "\x1b[10;40HX\x1b[1;1H");
    Put(screen, 12, 3, "Y");
    EXPECT_EQ(renderer.Render(screen), "\x1b[12;3HY\x1b[1;1H");
    Put(screen, 5, 1, "ab");
    Put(screen, 5, 3, "cd", 0x1E);
    // After "ab" the terminal's cursor already stands in column 3, so "cd" needs new colours but
    // no move.
    EXPECT_EQ(renderer.Render(screen), "\x1b[5;1Hab\x1b[0;93;44mcd\x1b[1;1H");
}

TEST(RendererTest, ShortRunOfUnchangedCellsIsRewrittenRatherThanJumped) {
    ScreenSnapshot screen;
    Put(screen, 5, 10, "abc");
    Renderer renderer = DrawnRenderer(screen);
    Put(screen, 5, 10, "X");
    Put(screen, 5, 12, "Y");
    // Sending the unchanged "b" again takes 1 byte, where a move to column 12 would take 7.
    EXPECT_EQ(renderer.Render(screen), "\x1b[5;10HXbY\x1b[1;1H");
}

// Terminals differ in where the cursor stands once column 80 is written, so the "B" at the start
// of the next row gets a move of its own. The wanted column 81 is held to 80.
TEST(RendererTest, CursorPositionIsUnknownAfterColumn80) {
    ScreenSnapshot screen;
    Renderer renderer = DrawnRenderer(screen);
    Put(screen, 3, 80, "A");
    Put(screen, 4, 1, "B");
    screen.cursor = {3, 81, true};
    EXPECT_EQ(renderer.Render(screen), "\x1b[3;80HA\x1b[4;1HB\x1b[3;80H");
}

TEST(RendererTest, CursorPlacementAndVisibilityOnlyWhenTheyChange) {
    ScreenSnapshot screen;
    Renderer renderer = DrawnRenderer(screen);
    screen.cursor = {7, 12, true};
    EXPECT_EQ(renderer.Render(screen), "\x1b[7;12H");
    screen.cursor.visible = false;
    EXPECT_EQ(renderer.Render(screen), "\x1b[?25l");
    Put(screen, 1, 1, "Z");
    // A hidden cursor is still put back after drawing, so showing it again needs no move.
    EXPECT_EQ(renderer.Render(screen), "\x1b[1;1HZ\x1b[7;12H");
    screen.cursor.visible = true;
    EXPECT_EQ(renderer.Render(screen), "\x1b[?25h");
}

TEST(RendererTest, RowsBelowTheTerminalAreNotDrawn) {
    ScreenSnapshot screen;
    Put(screen, 24, 1, "last");
    Put(screen, 25, 1, "hidden");
    screen.cursor = {25, 1, true};
    Renderer renderer(Encoding::Utf8, 24);
    const std::string first = renderer.Render(screen);
    EXPECT_NE(first.find("last"), std::string::npos);
    EXPECT_EQ(first.find("hidden"), std::string::npos);
    // The two sequences are 7 and 6 bytes long, hence 13. The cursor wanted in row 25 is held to
    // the last row the terminal has.
    EXPECT_EQ(first.substr(first.size() - 13), "\x1b[24;1H\x1b[?25h");
    Put(screen, 25, 1, "other");
    EXPECT_EQ(renderer.Render(screen), "");
}

TEST(RendererTest, InvalidateRepaintsEverything) {
    ScreenSnapshot screen;
    Put(screen, 2, 2, "kept");
    Renderer renderer = DrawnRenderer(screen);
    renderer.Invalidate();
    const std::string again = renderer.Render(screen);
    // A search from the end that may start no later than position 0 finds only a prefix, so this
    // says that the output begins with the clear.
    EXPECT_EQ(again.rfind("\x1b[0;37;40m\x1b[2J", 0), 0u);
    EXPECT_NE(again.find("kept"), std::string::npos);
}

// Everything a raw code page 437 terminal receives is printable, apart from the ESC of the
// renderer's own sequences.
TEST(RendererTest, Cp437StreamCarriesNoControlCodes) {
    ScreenSnapshot screen;
    for (int byte = 0; byte < 256; ++byte) {
        // Every byte appears with the attribute of the same number, three cells apart; the last
        // one, 255, lands in cell 765 of the 2000.
        screen.cells[byte * 3] = {static_cast<std::uint8_t>(byte), static_cast<std::uint8_t>(byte)};
    }
    Renderer renderer(Encoding::Cp437);
    const std::string stream = renderer.Render(screen);
    std::size_t i = 0;
    while (i < stream.size()) {
        const auto byte = static_cast<unsigned char>(stream[i]);
        if (byte == 0x1b) {
            ASSERT_LT(i + 1, stream.size());
            ASSERT_EQ(stream[i + 1], '[') << "at " << i;
            i += 2;
            // Skips the parameters up to the final byte, which lies between 0x40 and 0x7E, so that
            // only drawn characters reach the check below.
            while (i < stream.size() && !(stream[i] >= 0x40 && stream[i] <= 0x7E)) {
                ++i;
            }
            ++i;
            continue;
        }
        EXPECT_TRUE(byte >= 32 && byte != 127) << "byte " << int{byte} << " at " << i;
        ++i;
    }
    EXPECT_NE(stream.find('\xC4'), std::string::npos);
    EXPECT_NE(stream.find('\xFF'), std::string::npos);
}

TEST(RendererTest, ClockUpdateCostsOnlyAFewDozenBytes) {
    ScreenSnapshot screen;
    for (int row = 1; row <= ScreenRows; ++row) {
        Put(screen, row, 1, std::string(80, 'a' + row % 26), 0x1F);
    }
    Put(screen, 1, 70, " 9:59:58am", 0x70);
    for (const Encoding encoding : {Encoding::Utf8, Encoding::Cp437}) {
        ScreenSnapshot now = screen;
        Renderer renderer = DrawnRenderer(now, encoding);
        Put(now, 1, 70, "10:00:03am", 0x70);
        const std::string update = renderer.Render(now);
        EXPECT_GT(update.size(), 0u);
        // From " 9:59:58am" to "10:00:03am" the first 8 characters are sent: 7 bytes of move, 10
        // of colours, 8 of text and 6 to put the cursor back make 31.
        EXPECT_LE(update.size(), 40u) << update;
    }
}

// A render told which rows changed sends what a render that looks at every row sends, for each
// kind of change after a screen it drew: the rows left out are the ones it showed already.
TEST(RendererTest, ARenderOfTheRowsWrittenSendsWhatAWholeRenderSends) {
    ScreenSnapshot drawn;
    Put(drawn, 2, 1, "Description Of Database", 0x1E);
    Put(drawn, 2, 69, "11:59:59am", 4);
    Put(drawn, 23, 1, "Press a key", 7);
    // Bit 0 of the mask stands for row 1, so the clock in row 2 is bit 1. Its first "1" and its
    // final "m" do not change, and the output therefore starts in column 70 and ends with "p".
    const struct {
        const char* name;
        void (*change)(ScreenSnapshot&);
        RowMask rows;
        const char* sent;
    } cases[] = {
        {"the clock's second", [](ScreenSnapshot& s) { Put(s, 2, 69, "12:00:00pm", 4); },
         RowMask{1} << 1, "\x1b[2;70H\x1b[0;31;40m2:00:00p\x1b[1;1H"},
        {"two rows", [](ScreenSnapshot& s) { Put(s, 2, 78, "X", 4), Put(s, 23, 1, "p", 7); },
         (RowMask{1} << 1) | (RowMask{1} << 22),
         "\x1b[2;78H\x1b[0;31;40mX\x1b[23;1H\x1b[0;37;40mp\x1b[1;1H"},
        {"a clear", [](ScreenSnapshot& s) { s.cells.fill(Cell{}), ++s.clears; }, AllRows,
         "\x1b[0;37;40m\x1b[2J\x1b[1;1H"},
    };
    for (const auto& c : cases) {
        ScreenSnapshot wanted = drawn;
        c.change(wanted);
        Renderer whole = DrawnRenderer(drawn);
        Renderer rowsOnly = DrawnRenderer(drawn);
        // This form of Render adds to the string it is given, and what was there must survive.
        std::string sent = "kept ";
        rowsOnly.Render(wanted, c.rows, sent);
        EXPECT_EQ(sent, "kept "s + c.sent) << c.name;
        EXPECT_EQ(whole.Render(wanted), c.sent) << c.name;
    }
}

// A renderer that must draw everything anew looks at every row, whatever rows it is told.
TEST(RendererTest, ARepaintDrawsEveryRowWhateverRowsItIsTold) {
    ScreenSnapshot screen;
    Put(screen, 10, 5, "here", 7);
    Renderer renderer(Encoding::Utf8);
    std::string sent;
    // An empty mask would allow no row at all, but a new renderer knows nothing of the terminal
    // and has to ignore it.
    renderer.Render(screen, RowMask{0}, sent);
    EXPECT_EQ(sent, "\x1b[0;37;40m\x1b[2J\x1b[10;5Hhere\x1b[1;1H\x1b[?25h");
}

// ---- The attached terminal ----------------------------------------------------------------

using testsupport::ReadAvailable;

// Gives each test blank screen memory and a pipe whose read end stands for the caller. The pipe
// does not block, so reading it when nothing was sent returns at once. TearDown detaches before it
// closes the descriptors, so the terminal never holds a closed one.
class AttachedTerminalTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetVideo();
        ASSERT_EQ(pipe2(fds_, O_NONBLOCK | O_CLOEXEC), 0);
    }
    void TearDown() override {
        Detach();
        keyboard::AttachScript({});  // forgets any hang-up request
        close(fds_[0]);
        close(fds_[1]);
    }
    int fds_[2] = {-1, -1};
};

TEST_F(AttachedTerminalTest, FlushSendsOnlyChangesAndRestoreLeavesTheScreen) {
    Attach(fds_[1], Encoding::Utf8, 24);
    Flush();
    // Attaching turns automatic line wrap off, and Restore turns it on again at the end.
    EXPECT_EQ(ReadAvailable(fds_[0]), "\x1b[?7l\x1b[0;37;40m\x1b[2J\x1b[1;1H\x1b[?25h");
    Flush();
    EXPECT_EQ(ReadAvailable(fds_[0]), "");

    PokeCells(2, 3, "Hi", 0x1E);
    Flush();
    EXPECT_EQ(ReadAvailable(fds_[0]), "\x1b[2;3H\x1b[0;93;44mHi\x1b[1;1H");
    Locate(5, 6);
    Flush();
    EXPECT_EQ(ReadAvailable(fds_[0]), "\x1b[5;6H");

    PokeCells(1, 1, "Z", 7);
    Restore();
    // Restore first sends the change still waiting, then resets the colours, shows the cursor and
    // moves it to the last of the 24 rows. It also detaches, so the second Restore and the Flush
    // send nothing.
    EXPECT_EQ(ReadAvailable(fds_[0]),
              "\x1b[1;1H\x1b[0;37;40mZ\x1b[5;6H"
              "\x1b[0m\x1b[?25h\x1b[24;1H\x1b[?7h");
    EXPECT_FALSE(Attached());
    Restore();
    Flush();
    EXPECT_EQ(ReadAvailable(fds_[0]), "");
}

TEST_F(AttachedTerminalTest, InvalidateRepaintsAtTheNextFlush) {
    Attach(fds_[1], Encoding::Cp437, 25);
    PokeCells(3, 1, "abc", 7);
    Flush();
    ReadAvailable(fds_[0]);
    Invalidate();
    Flush();
    const std::string repaint = ReadAvailable(fds_[0]);
    EXPECT_EQ(repaint.rfind("\x1b[0;37;40m\x1b[2J", 0), 0u);
    EXPECT_NE(repaint.find("abc"), std::string::npos);
}

TEST_F(AttachedTerminalTest, AClearedScreenIsClearedOnTheTerminalInTheSameFlush) {
    Attach(fds_[1], Encoding::Cp437, 25);
    PokeCells(3, 1, "abc", 7);
    Flush();
    ReadAvailable(fds_[0]);
    SetColour(14, 1);
    ClearVideo();
    WriteText("Hi");
    Flush();
    // Yellow on blue is chosen before the clear, so the erase already uses it. The old "abc" goes
    // with the erase and not cell by cell.
    EXPECT_EQ(ReadAvailable(fds_[0]), "\x1b[0;1;33;44m\x1b[2J\x1b[1;1HHi");
    WriteText("!");
    Flush();
    // The cursor already stands right after "Hi", so a single byte is enough.
    EXPECT_EQ(ReadAvailable(fds_[0]), "!");
}

TEST_F(AttachedTerminalTest, FailedWriteMarksTheLineGoneAndHangsUp) {
    struct sigaction ignore {
    }, previous{};
    ignore.sa_handler = SIG_IGN;
    // Writing to a pipe without a reader raises SIGPIPE, which would end the test program.
    // Ignored, it leaves the write to fail with an error.
    sigaction(SIGPIPE, &ignore, &previous);
    close(fds_[0]);
    // Keeps TearDown from closing the same number twice, which could hit a descriptor opened
    // since.
    fds_[0] = -1;
    Attach(fds_[1], Encoding::Utf8, 25);
    sigaction(SIGPIPE, &previous, nullptr);
    // Attach writes by itself, so the failure shows without any Flush.
    EXPECT_TRUE(OutputFailed());
    EXPECT_TRUE(keyboard::HangUpRequested());
    EXPECT_EQ(BytesSent(), 0u);
}

TEST_F(AttachedTerminalTest, WhileHeldOnlyTheHoldingThreadFlushes) {
    Attach(fds_[1], Encoding::Utf8, 25);
    ReadAvailable(fds_[0]);
    {
        const FlushHold hold;
        PokeCells(4, 1, "step", 7);
        std::thread clock([] { Flush(); });
        // The holder waits here for the other thread, so a Flush that waited for the hold to end
        // would never return. It has to give up at once, leaving the change for the holder's own
        // Flush.
        clock.join();
        EXPECT_EQ(ReadAvailable(fds_[0]), "");
        Flush();
        EXPECT_NE(ReadAvailable(fds_[0]).find("step"), std::string::npos);
    }
    PokeCells(5, 1, "free", 7);
    std::thread clock([] { Flush(); });
    clock.join();
    EXPECT_NE(ReadAvailable(fds_[0]).find("free"), std::string::npos);
}

// The two kinds of line a door writes to: a pipe or terminal (written after a wait for room) and
// a socket (sent to at once, waiting only when it is full).
enum class LineKind { Pipe, Socket };

// The caller reads from fds[0] and the program writes to fds[1]. ASSERT needs a function that
// returns nothing, so the descriptors come back through the array.
void OpenLine(LineKind kind, int fds[2]) {
    if (kind == LineKind::Pipe) {
        ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    } else {
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    }
}

class FullLineTest : public ::testing::TestWithParam<LineKind> {};

// A caller who stays connected but reads nothing: the line's buffer is full and the descriptor
// blocks. A hang-up must still end the write.
TEST_P(FullLineTest, AHangUpEndsAWriteThatCannotGoOn) {
    ResetVideo();
    int fds[2];
    OpenLine(GetParam(), fds);
    const int flags = fcntl(fds[1], F_GETFL);
    // Filling must stop when the line is full instead of blocking the test itself, so the
    // descriptor is non-blocking for this loop only.
    fcntl(fds[1], F_SETFL, flags | O_NONBLOCK);
    const std::string filler(4096, 'f');
    while (write(fds[1], filler.data(), filler.size()) > 0) {
    }
    fcntl(fds[1], F_SETFL, flags);  // blocking again, as a board's line would be
    pid_t writer = 0;
    std::atomic<bool> started{false};
    std::thread program([&] {
        // Stored before the flag is set, so the main thread reads a finished value once it sees
        // started.
        writer = testsupport::CurrentThreadId();
        started = true;
        Attach(fds[1], Encoding::Utf8, 25);
        PokeCells(1, 1, std::string(80, 'x'), 7);
        Flush();
    });
    while (!started) std::this_thread::yield();
    // Once the write that cannot go on is blocked (in the write itself, or in the poll that waits
    // for room).
    EXPECT_TRUE(testsupport::WaitUntilThreadBlockedIn(writer, {SYS_write, SYS_poll, SYS_ppoll}));
    // Asked for only once the writer is blocked, as an earlier request could end the output before
    // it ever had to wait. If the write did not end, the join below would hang.
    keyboard::RequestHangUp();
    program.join();
    EXPECT_TRUE(OutputFailed());
    Detach();
    keyboard::AttachScript({});
    close(fds[0]);
    close(fds[1]);
}

// A line with less room than a screen takes: what does not fit waits until the caller reads,
// then goes in full and in order.
TEST_P(FullLineTest, AScreenLargerThanTheRoomArrivesWholeOnceTheCallerReads) {
    ResetVideo();
    int fds[2];
    OpenLine(GetParam(), fds);
    if (GetParam() == LineKind::Pipe) {
        // The call returns the size really set, which may be larger than asked, or -1 on failure.
        ASSERT_GT(fcntl(fds[1], F_SETPIPE_SZ, 4096), 0);
    } else {
        const int room = 4096;
        ASSERT_EQ(setsockopt(fds[1], SOL_SOCKET, SO_SNDBUF, &room, sizeof room), 0);
    }
    // Each cell in other colours than the one before: about 26 KiB to send.
    std::string expected;
    for (int row = 1; row <= 25; ++row) {
        const std::string letter(1, static_cast<char>('A' + row - 1));
        for (int column = 1; column <= 80; ++column)
            PokeCells(row, column, letter,
                      static_cast<std::uint8_t>(column % 2 == 0 ? 0x1f : 0x4e));
        expected += std::string(80, letter[0]);
    }
    std::atomic<bool> sent{false};
    // All cells are in screen memory before this thread attaches, so the whole screen has to go
    // out at once through the small buffer.
    std::thread program([&] {
        Attach(fds[1], Encoding::Utf8, 25);
        Flush();
        Detach();
        sent = true;
    });
    // The caller reads slowly, in small pieces, until the program has sent everything.
    fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    std::string received;
    for (bool last = false; !last;) {
        // The flag is read before the pipe is drained, which guarantees one more full read after
        // it turns true. Read afterwards, it could miss bytes sent between the last read and the
        // flag.
        last = sent;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        char bytes[512];
        for (ssize_t got; (got = read(fds[0], bytes, sizeof bytes)) > 0;)
            received.append(bytes, static_cast<std::size_t>(got));
    }
    program.join();
    std::string letters;
    for (std::size_t at = 0; at < received.size(); ++at) {
        if (received[at] == '\x1b') {
            // The search starts at the ESC and stops at the sequence's own last letter, so an "H"
            // or "J" drawn on the screen is kept.
            at = received.find_first_of("HJmhl", at);  // the end of a control sequence
            continue;
        }
        letters += received[at];
    }
    EXPECT_EQ(letters, expected);
    EXPECT_FALSE(OutputFailed());
    keyboard::AttachScript({});
    close(fds[0]);
    close(fds[1]);
}

INSTANTIATE_TEST_SUITE_P(Lines, FullLineTest, ::testing::Values(LineKind::Pipe, LineKind::Socket),
                         [](const ::testing::TestParamInfo<LineKind>& info) {
                             // Names the two runs by kind, where the default would be their index.
                             return info.param == LineKind::Pipe ? "Pipe" : "Socket";
                         });

}  // namespace
}  // namespace platform::terminal
