// The PC text screen as memory: 25 rows of 80 cells, each a code page 437 character and a PC
// attribute, with the cursor and the colour for the next writes, in the manner of BASIC's screen.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

inline constexpr int ScreenRows = 25;
inline constexpr int ScreenColumns = 80;
inline constexpr int ScreenCells = ScreenRows * ScreenColumns;

// Attribute byte: foreground in bits 0-3, background in bits 4-6, blink in bit 7.
inline constexpr std::uint8_t MakeAttribute(int foreground, int background) {
    const int blink = (foreground & 16) ? 0x80 : 0;
    return static_cast<std::uint8_t>(blink | ((background & 7) << 4) | (foreground & 15));
}

struct Cell {
    std::uint8_t character = ' ';
    std::uint8_t attribute = 7;
    friend bool operator==(const Cell&, const Cell&) = default;
};

struct CursorState {
    int row = 1;     // 1-based
    int column = 1;  // 1-based; 81 means "the next character wraps to the next row"
    bool visible = true;
    friend bool operator==(const CursorState&, const CursorState&) = default;
};

// The small fields first, then the cells: a copy brought up to date row by row touches the cursor
// and the rows written, close together.
struct ScreenSnapshot {
    CursorState cursor;
    std::uint64_t clears = 0;  // how many times the whole screen was cleared (CLS) so far
    std::array<Cell, ScreenCells> cells{};
};

// Blank screen in light grey on black, cursor at 1,1 shown.
void ResetVideo();

// LOCATE: places the cursor (1-based); values outside the screen are clamped.
void Locate(int row, int column);
void SetCursorVisible(bool visible);

// COLOR: a foreground of 16-31 is the blinking form of 0-15; backgrounds are 0-7.
void SetColour(int foreground, int background);
std::uint8_t CurrentAttribute();

// PRINT text; — writes at the cursor and stays on the row. A character past column 80 goes to
// column 1 of the next row; past the bottom row the screen scrolls up one row.
void WriteText(std::string_view cp437);
// PRINT text — as WriteText, then the cursor goes to column 1 of the next row (scrolling on
// the bottom row).
void WriteLine(std::string_view cp437);

// CLS: every cell blank in the current colour, cursor to 1,1. The terminal is cleared for real
// at its next flush.
void ClearVideo();

// Direct write into screen memory (the clock's way): touches neither cursor nor colour.
void PokeCells(int row, int column, std::string_view cp437, std::uint8_t attribute);

Cell CellAt(int row, int column);
CursorState Cursor();
// The 80 characters of a row, as code page 437 bytes.
std::string RowText(int row);
ScreenSnapshot TakeSnapshot();

// Rows of the screen as a mask: bit r - 1 for row r.
using RowMask = std::uint32_t;
inline constexpr RowMask AllRows = (RowMask{1} << ScreenRows) - 1;

// Brings `copy` up to date with screen memory for the price of what changed: the rows written
// since the generation `copiedAt` it was brought to last (every row when 0), and the cursor and
// count of clears always; `copiedAt` becomes the generation now. Returns the rows copied.
RowMask UpdateSnapshot(ScreenSnapshot& copy, std::uint64_t& copiedAt);

// Counts every change made to screen memory; lets the renderer skip flushes with nothing new.
std::uint64_t VideoGeneration();

}  // namespace platform
