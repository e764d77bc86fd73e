// The renderer's bytes fed to a real terminal emulator (libvterm): every cell must show the
// character, foreground, background and blink of screen memory, and the cursor must stand where
// screen memory has it, shown or hidden, after a full paint and after each update. The expected
// glyphs come from the C library's code page 437 converter (iconv) and the glyph table below,
// the colours from the PC attribute byte itself; nothing is taken from the program's tables.
#include <gtest/gtest.h>
#include <vterm.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/terminal/terminal.h"
#include "platform/terminal/video.h"
#include "support/code_page_437.h"

namespace {

using platform::ScreenColumns;
using platform::ScreenRows;
using platform::ScreenSnapshot;
using platform::terminal::Encoding;

// The PC shows these glyphs for the bytes 1 to 31 and 127.
constexpr char32_t LowGlyphs[32] = {0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
                                    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
                                    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
                                    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
constexpr char32_t House = 0x2302;

// PC colour number of each ANSI colour number (black, red, green, yellow, blue, magenta, cyan,
// white).
constexpr int AnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

char32_t DecodeUtf8(const std::string& text) {
    const auto b = [&](std::size_t i) {
        return static_cast<char32_t>(static_cast<unsigned char>(text[i]));
    };
    if (text.empty()) return 0;
    if (b(0) < 0x80) return b(0);
    if (b(0) < 0xE0) return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    if (b(0) < 0xF0) return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
}

// The code point of a code page 437 byte 128-255, by iconv.
char32_t Ibm437CodePoint(unsigned char byte) { return DecodeUtf8(testsupport::Ibm437AsUtf8(byte)); }

bool IsBlank(std::uint8_t character) {
    return character == 0 || character == ' ' || character == 255;
}

// What a terminal must show for a non-blank character.
char32_t ExpectedGlyph(std::uint8_t character) {
    if (character < 32) return LowGlyphs[character];
    if (character == 127) return House;
    if (character < 128) return character;
    return Ibm437CodePoint(character);
}

// libvterm holding the terminal's screen, cursor and cursor visibility.
class Emulator {
  public:
    explicit Emulator(bool utf8) : vterm_(vterm_new(ScreenRows, ScreenColumns)) {
        vterm_set_utf8(vterm_, utf8 ? 1 : 0);
        screen_ = vterm_obtain_screen(vterm_);
        callbacks_.settermprop = [](VTermProp prop, VTermValue* value, void* user) {
            if (prop == VTERM_PROP_CURSORVISIBLE)
                static_cast<Emulator*>(user)->cursorVisible_ = value->boolean != 0;
            return 1;
        };
        vterm_screen_set_callbacks(screen_, &callbacks_, this);
        vterm_screen_reset(screen_, 1);
    }
    ~Emulator() { vterm_free(vterm_); }
    Emulator(const Emulator&) = delete;
    Emulator& operator=(const Emulator&) = delete;

    void Write(const std::string& bytes) { vterm_input_write(vterm_, bytes.data(), bytes.size()); }

    VTermScreenCell Cell(int row, int column) const {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
        return cell;
    }
    VTermPos Cursor() const {
        VTermPos position{};
        vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
        return position;
    }
    bool CursorVisible() const { return cursorVisible_; }

  private:
    VTerm* vterm_;
    VTermScreen* screen_;
    VTermScreenCallbacks callbacks_{};
    bool cursorVisible_ = true;
};

// The PC colour the emulator shows: the default colours are light grey on black; a bold
// foreground of colours 0-7 is its bright form.
int PcColour(const VTermColor& colour, bool foreground, bool bold) {
    if (foreground && VTERM_COLOR_IS_DEFAULT_FG(&colour)) return 7;
    if (!foreground && VTERM_COLOR_IS_DEFAULT_BG(&colour)) return 0;
    if (!VTERM_COLOR_IS_INDEXED(&colour)) return -1;
    const int index = colour.indexed.idx;
    if (index >= 16) return -1;
    const int pc = AnsiToPc[index & 7] + (index >= 8 ? 8 : 0);
    return foreground && bold && pc < 8 ? pc + 8 : pc;
}

// The first difference between the emulator and screen memory, or "".
std::string Difference(const Emulator& emulator, const ScreenSnapshot& screen, bool glyphs) {
    for (int row = 1; row <= ScreenRows; ++row) {
        for (int column = 1; column <= ScreenColumns; ++column) {
            const platform::Cell& wanted =
                screen.cells[static_cast<std::size_t>((row - 1) * ScreenColumns + column - 1)];
            const VTermScreenCell shown = emulator.Cell(row, column);
            const std::string where = "row " + std::to_string(row) + " column " +
                                      std::to_string(column) + " (character " +
                                      std::to_string(wanted.character) + ", attribute " +
                                      std::to_string(wanted.attribute) + "): ";
            const int background = PcColour(shown.bg, false, false);
            if (background != ((wanted.attribute >> 4) & 7))
                return where + "background " + std::to_string(background);
            const char32_t glyph = shown.chars[0];
            if (IsBlank(wanted.character)) {
                if (glyph != 0 && glyph != ' ' && glyph != 0xA0)
                    return where + "not blank but " + std::to_string(glyph);
                continue;
            }
            if (glyphs && glyph != ExpectedGlyph(wanted.character))
                return where + "glyph " + std::to_string(glyph);
            const int foreground = PcColour(shown.fg, true, shown.attrs.bold);
            if (foreground != (wanted.attribute & 15))
                return where + "foreground " + std::to_string(foreground);
            if ((shown.attrs.blink != 0) != ((wanted.attribute & 0x80) != 0))
                return where + "blink " + std::to_string(shown.attrs.blink);
        }
    }
    const VTermPos cursor = emulator.Cursor();
    const int column = std::min(screen.cursor.column, ScreenColumns);
    if (cursor.row != screen.cursor.row - 1 || cursor.col != column - 1) {
        return "cursor at " + std::to_string(cursor.row + 1) + "," +
               std::to_string(cursor.col + 1) + ", wanted " + std::to_string(screen.cursor.row) +
               "," + std::to_string(column);
    }
    if (emulator.CursorVisible() != screen.cursor.visible) return "cursor visibility";
    return "";
}

platform::Cell& At(ScreenSnapshot& screen, int row, int column) {
    return screen.cells[static_cast<std::size_t>((row - 1) * ScreenColumns + column - 1)];
}

// Every attribute on a letter (rows 1 to 4) and on a blank (rows 6 to 9); the cursor hidden.
ScreenSnapshot EveryAttribute() {
    ScreenSnapshot screen;
    for (int attribute = 0; attribute < 256; ++attribute) {
        At(screen, 1 + attribute / 64, 1 + attribute % 64) = {
            static_cast<std::uint8_t>('A' + attribute % 26), static_cast<std::uint8_t>(attribute)};
        At(screen, 6 + attribute / 64, 1 + attribute % 64) = {' ',
                                                              static_cast<std::uint8_t>(attribute)};
    }
    screen.cursor = {25, 1, false};
    return screen;
}

// Every character (rows 11 to 14) in light grey and again in yellow on blue (rows 16 to 19).
ScreenSnapshot EveryCharacter() {
    ScreenSnapshot screen;
    for (int character = 0; character < 256; ++character) {
        At(screen, 11 + character / 64, 1 + character % 64) = {static_cast<std::uint8_t>(character),
                                                               0x07};
        At(screen, 16 + character / 64, 1 + character % 64) = {static_cast<std::uint8_t>(character),
                                                               0x1E};
    }
    screen.cursor = {12, 40, true};
    return screen;
}

// The screen with some cells changed at random, and the cursor moved and shown or hidden;
// characters below 128 only when the bytes go out as raw code page 437 (an emulator reads the
// bytes 128-159 of such a stream as control codes).
ScreenSnapshot Changed(ScreenSnapshot screen, std::mt19937& random, bool asciiOnly) {
    const int changes = 1 + static_cast<int>(random() % 300);
    for (int i = 0; i < changes; ++i) {
        auto& cell = screen.cells[random() % screen.cells.size()];
        cell.character = static_cast<std::uint8_t>(asciiOnly ? 32 + random() % 95 : random() % 256);
        cell.attribute = static_cast<std::uint8_t>(random() % 256);
    }
    screen.cursor.row = 1 + static_cast<int>(random() % ScreenRows);
    screen.cursor.column = 1 + static_cast<int>(random() % (ScreenColumns + 1));
    screen.cursor.visible = random() % 2 == 0;
    return screen;
}

// Printable ASCII only, for the raw code page 437 stream (it sends look-alike letters for the
// control glyphs, and an emulator reads its bytes 128-159 as control codes).
ScreenSnapshot WithoutUpperCharacters(ScreenSnapshot screen) {
    for (auto& cell : screen.cells) {
        if (cell.character >= 127 || cell.character < 32) cell.character = '#';
    }
    return screen;
}

TEST(RendererInVterm, EveryAttributeShowsItsColoursAndBlink) {
    for (const Encoding encoding : {Encoding::Utf8, Encoding::Cp437}) {
        Emulator emulator(encoding == Encoding::Utf8);
        platform::terminal::Renderer renderer(encoding);
        const ScreenSnapshot screen = EveryAttribute();
        emulator.Write(renderer.Render(screen));
        EXPECT_EQ(Difference(emulator, screen, true), "")
            << (encoding == Encoding::Utf8 ? "utf8" : "cp437");
    }
}

TEST(RendererInVterm, EveryCharacterShowsItsGlyph) {
    Emulator emulator(true);
    platform::terminal::Renderer renderer(Encoding::Utf8);
    const ScreenSnapshot screen = EveryCharacter();
    emulator.Write(renderer.Render(screen));
    EXPECT_EQ(Difference(emulator, screen, true), "");
}

// One renderer keeping one emulator up to date through screens that change at random: after
// every update the emulator shows exactly screen memory, cursor included.
TEST(RendererInVterm, UpdatesKeepTheTerminalEqualToScreenMemory) {
    for (const Encoding encoding : {Encoding::Utf8, Encoding::Cp437}) {
        const bool utf8 = encoding == Encoding::Utf8;
        for (unsigned seed : {1u, 2u, 3u}) {
            std::mt19937 random(seed);
            Emulator emulator(utf8);
            platform::terminal::Renderer renderer(encoding);
            ScreenSnapshot screen =
                utf8 ? EveryCharacter() : WithoutUpperCharacters(EveryCharacter());
            for (int step = 0; step < 200; ++step) {
                emulator.Write(renderer.Render(screen));
                const std::string difference = Difference(emulator, screen, true);
                ASSERT_EQ(difference, "")
                    << (utf8 ? "utf8" : "cp437") << " seed " << seed << " step " << step;
                screen = Changed(screen, random, !utf8);
            }
        }
    }
}

// A repaint from nothing (after the terminal was garbled) shows the same as the updates did.
TEST(RendererInVterm, ARepaintAfterInvalidateShowsScreenMemory) {
    Emulator emulator(true);
    platform::terminal::Renderer renderer(Encoding::Utf8);
    std::mt19937 random(7);
    ScreenSnapshot screen = EveryAttribute();
    emulator.Write(renderer.Render(screen));
    emulator.Write("\x1b[0;35;42mgarbage\x1b[3;3Hmore");
    screen = Changed(screen, random, false);
    renderer.Invalidate();
    emulator.Write(renderer.Render(screen));
    EXPECT_EQ(Difference(emulator, screen, true), "");
}

}  // namespace
