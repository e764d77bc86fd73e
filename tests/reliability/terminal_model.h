// A model terminal for the reliability tests: takes the bytes the renderer sends, accepts only
// the renderer's own sequences (cursor position, clear, colours, cursor shown or hidden, line
// wrap), and keeps the glyph bytes drawn in each cell, so that a test sees exactly what a real
// terminal would show and whether anything else reached it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/terminal/terminal.h"
#include "platform/terminal/video.h"

namespace reliabilitytest {

class TerminalModel {
  public:
    explicit TerminalModel(platform::terminal::Encoding encoding) : encoding_(encoding) { Clear(); }

    // Takes the bytes; false (with `Problem()` saying why) at the first byte that is not a glyph
    // or one of the renderer's sequences.
    bool Take(std::string_view bytes) {
        for (std::size_t at = 0; at < bytes.size();) {
            const auto byte = static_cast<unsigned char>(bytes[at]);
            const bool taken = byte == 0x1B ? Sequence(bytes, at) : Glyph(bytes, at);
            if (!taken) return false;
        }
        return true;
    }

    // The glyph bytes in a cell (1-based).
    const std::string& At(int row, int column) const {
        return cells_[static_cast<std::size_t>((row - 1) * platform::ScreenColumns + column - 1)];
    }

    // True when every cell of the rows shows the glyph of the snapshot's character; the blanks
    // (NUL, space and 255) all look the same, so any of them shows any other.
    bool Shows(const platform::ScreenSnapshot& screen, int rows, std::string& difference) const {
        for (int row = 1; row <= rows; ++row) {
            for (int column = 1; column <= platform::ScreenColumns; ++column) {
                const std::uint8_t character =
                    screen.cells[(row - 1) * platform::ScreenColumns + column - 1].character;
                if (!LooksLike(At(row, column), character)) {
                    difference = "row " + std::to_string(row) + " column " +
                                 std::to_string(column) + " character " + std::to_string(character);
                    return false;
                }
            }
        }
        return true;
    }

    const std::string& Problem() const { return problem_; }

  private:
    static bool IsBlank(std::uint8_t character) {
        return character == 0 || character == ' ' || character == 255;
    }

    bool LooksLike(const std::string& glyph, std::uint8_t character) const {
        using platform::terminal::GlyphBytes;
        if (!IsBlank(character)) return glyph == GlyphBytes(character, encoding_);
        for (const int blank : {0, 32, 255}) {
            if (glyph == GlyphBytes(static_cast<std::uint8_t>(blank), encoding_)) return true;
        }
        return false;
    }

    bool Fail(std::string why, std::size_t at) {
        problem_ = why + " at byte " + std::to_string(at);
        return false;
    }

    void Clear() {
        cells_.fill(platform::terminal::GlyphBytes(' ', encoding_));
        row_ = column_ = 1;
    }

    // ESC [ parameters final, with the finals and private modes the renderer uses.
    bool Sequence(std::string_view bytes, std::size_t& at) {
        const std::size_t start = at;
        if (at + 1 >= bytes.size() || bytes[at + 1] != '[') return Fail("ESC not CSI", start);
        std::size_t end = at + 2;
        while (end < bytes.size() && ((bytes[end] >= '0' && bytes[end] <= '9') ||
                                      bytes[end] == ';' || bytes[end] == '?')) {
            ++end;
        }
        if (end >= bytes.size()) return Fail("sequence cut off", start);
        const std::string_view parameters = bytes.substr(at + 2, end - at - 2);
        const char final = bytes[end];
        at = end + 1;
        switch (final) {
            case 'H':
                return Position(parameters, start);
            case 'J':
                return parameters == "2" ? (Clear(), true) : Fail("erase form", start);
            case 'm':
                return parameters.find('?') == std::string_view::npos || Fail("SGR", start);
            case 'h':
            case 'l':
                return parameters == "?25" || parameters == "?7" || Fail("mode", start);
            default:
                return Fail(std::string("final ") + final, start);
        }
    }

    bool Position(std::string_view parameters, std::size_t start) {
        const std::size_t semicolon = parameters.find(';');
        if (semicolon == std::string_view::npos) return Fail("position form", start);
        row_ = std::stoi(std::string(parameters.substr(0, semicolon)));
        column_ = std::stoi(std::string(parameters.substr(semicolon + 1)));
        if (row_ < 1 || row_ > platform::ScreenRows || column_ < 1 ||
            column_ > platform::ScreenColumns) {
            return Fail("position outside the screen", start);
        }
        return true;
    }

    std::size_t GlyphLength(unsigned char lead) const {
        if (encoding_ == platform::terminal::Encoding::Cp437 || lead < 0x80) return 1;
        return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    }

    bool Glyph(std::string_view bytes, std::size_t& at) {
        const auto lead = static_cast<unsigned char>(bytes[at]);
        if (lead < 32 || lead == 127) return Fail("control byte " + std::to_string(lead), at);
        const std::size_t length = GlyphLength(lead);
        if (at + length > bytes.size()) return Fail("glyph cut off", at);
        if (column_ > platform::ScreenColumns) return Fail("glyph past column 80", at);
        cells_[static_cast<std::size_t>((row_ - 1) * platform::ScreenColumns + column_ - 1)] =
            std::string(bytes.substr(at, length));
        ++column_;
        at += length;
        return true;
    }

    platform::terminal::Encoding encoding_;
    std::array<std::string, platform::ScreenCells> cells_;
    int row_ = 1;
    int column_ = 1;
    std::string problem_;
};

}  // namespace reliabilitytest
