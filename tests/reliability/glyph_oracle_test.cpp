// The glyphs of the PC characters 128-255 as the renderer sends them and as the model terminal
// of these tests takes them, compared with the C library's own code page 437 converter (iconv's
// IBM437), which knows the code page independently of this program.
#include <gtest/gtest.h>

#include <string>

#include "platform/terminal/terminal.h"
#include "platform/terminal/video.h"
#include "support/code_page_437.h"
#include "terminal_model.h"

namespace {

using platform::terminal::Encoding;

using testsupport::Ibm437AsUtf8;

TEST(GlyphOracle, TheCLibraryConvertsCodePage437) {
    ASSERT_EQ(Ibm437AsUtf8(0xC9), "\u2554") << "iconv has no IBM437 converter";
    ASSERT_EQ(Ibm437AsUtf8(0x41), "A");
}

TEST(GlyphOracle, EveryUpperByteIsSentAsTheCodePagesCharacter) {
    for (int byte = 128; byte <= 255; ++byte) {
        const std::string wanted = Ibm437AsUtf8(static_cast<unsigned char>(byte));
        ASSERT_FALSE(wanted.empty()) << byte;
        EXPECT_EQ(platform::terminal::GlyphBytes(static_cast<std::uint8_t>(byte), Encoding::Utf8),
                  wanted)
            << "byte " << byte;
        EXPECT_EQ(platform::terminal::GlyphBytes(static_cast<std::uint8_t>(byte), Encoding::Cp437),
                  std::string(1, static_cast<char>(byte)))
            << "byte " << byte;
    }
}

// A screen of the 128 upper characters in rows 1 to 4, rendered and taken by the model terminal:
// each cell holds what iconv makes of its byte.
TEST(GlyphOracle, TheModelTerminalShowsEveryUpperByteAsIconvDoes) {
    platform::ScreenSnapshot screen;
    for (int byte = 128; byte <= 255; ++byte) {
        const int index = byte - 128;
        screen.cells[static_cast<std::size_t>((index / 32) * platform::ScreenColumns + index % 32)]
            .character = static_cast<std::uint8_t>(byte);
    }
    platform::terminal::Renderer renderer(Encoding::Utf8);
    reliabilitytest::TerminalModel model(Encoding::Utf8);
    ASSERT_TRUE(model.Take(renderer.Render(screen))) << model.Problem();
    for (int byte = 128; byte <= 254; ++byte) {
        const int index = byte - 128;
        EXPECT_EQ(model.At(index / 32 + 1, index % 32 + 1),
                  Ibm437AsUtf8(static_cast<unsigned char>(byte)))
            << "byte " << byte;
    }
    // 255, the no-break space, is a blank: on a cleared screen the renderer leaves it as it is.
    const std::string& lastCell = model.At(4, 32);
    EXPECT_TRUE(lastCell == " " || lastCell == Ibm437AsUtf8(255)) << lastCell;
}

}  // namespace
