// Screen memory: one lock guards the cells, the cursor and the colour, because the clock's tick
// thread writes its cells while the program draws. Each row keeps the generation it was last
// written in, so that a copy is brought up to date by the rows written since.
#include "platform/terminal/video.h"

#include <algorithm>
#include <array>
#include <mutex>

namespace platform {
namespace {

// Screen memory and what goes with it, the small fields before the cells, so that a write of a
// few cells and the copy of them touch few cache lines.
struct VideoMemory {
    std::mutex mutex;
    std::uint64_t generation = 0;
    std::uint8_t attribute = 7;
    std::array<std::uint64_t, ScreenRows>
        rowGeneration{};  // the generation each row was last written in
    ScreenSnapshot screen;
};

VideoMemory video;

// Turns 1-based positions into a 0-based index without checking the range: row 2, column 1 gives
// 80.
int CellIndex(int row, int column) { return (row - 1) * ScreenColumns + (column - 1); }

// The cell at `index` is written in the generation under way (the one the write ends with).
void TouchLocked(int index) { video.rowGeneration[index / ScreenColumns] = video.generation + 1; }

void TouchAllLocked() { video.rowGeneration.fill(video.generation + 1); }

void ScrollUpLocked() {
    TouchAllLocked();
    std::copy(video.screen.cells.begin() + ScreenColumns, video.screen.cells.end(),
              video.screen.cells.begin());
    std::fill(video.screen.cells.end() - ScreenColumns, video.screen.cells.end(),
              Cell{' ', video.attribute});
}

// Moves the cursor to column 1 of the next row, scrolling on the bottom row.
void NewLineLocked() {
    video.screen.cursor.column = 1;
    if (video.screen.cursor.row < ScreenRows) {
        ++video.screen.cursor.row;
    } else {
        ScrollUpLocked();
    }
}

void PutCharacterLocked(char character) {
    if (video.screen.cursor.column > ScreenColumns) NewLineLocked();
    const int index = CellIndex(video.screen.cursor.row, video.screen.cursor.column);
    video.screen.cells[index] = Cell{static_cast<std::uint8_t>(character), video.attribute};
    TouchLocked(index);
    ++video.screen.cursor.column;
}

}  // namespace

void ResetVideo() {
    std::lock_guard lock(video.mutex);
    video.screen = ScreenSnapshot{};
    video.attribute = 7;
    TouchAllLocked();
    ++video.generation;
}

void Locate(int row, int column) {
    std::lock_guard lock(video.mutex);
    video.screen.cursor.row = std::clamp(row, 1, ScreenRows);
    video.screen.cursor.column = std::clamp(column, 1, ScreenColumns);
}

void SetCursorVisible(bool visible) {
    std::lock_guard lock(video.mutex);
    video.screen.cursor.visible = visible;
}

void SetColour(int foreground, int background) {
    std::lock_guard lock(video.mutex);
    video.attribute = MakeAttribute(foreground, background);
}

std::uint8_t CurrentAttribute() {
    std::lock_guard lock(video.mutex);
    return video.attribute;
}

void WriteText(std::string_view cp437) {
    std::lock_guard lock(video.mutex);
    for (char character : cp437) PutCharacterLocked(character);
    ++video.generation;
}

void WriteLine(std::string_view cp437) {
    std::lock_guard lock(video.mutex);
    for (char character : cp437) PutCharacterLocked(character);
    NewLineLocked();
    ++video.generation;
}

void ClearVideo() {
    std::lock_guard lock(video.mutex);
    video.screen.cells.fill(Cell{' ', video.attribute});
    TouchAllLocked();
    ++video.screen.clears;
    video.screen.cursor.row = 1;
    video.screen.cursor.column = 1;
    ++video.generation;
}

[[gnu::hot]] void PokeCells(int row, int column, std::string_view cp437,
                            std::uint8_t cellAttribute) {
    std::lock_guard lock(video.mutex);
    if (row < 1 || row > ScreenRows || column < 1) return;
    int index = CellIndex(row, column);
    for (char character : cp437) {
        if (index >= ScreenCells) break;
        TouchLocked(index);
        video.screen.cells[index++] = Cell{static_cast<std::uint8_t>(character), cellAttribute};
    }
    ++video.generation;
}

Cell CellAt(int row, int column) {
    std::lock_guard lock(video.mutex);
    return video.screen
        .cells[CellIndex(std::clamp(row, 1, ScreenRows), std::clamp(column, 1, ScreenColumns))];
}

CursorState Cursor() {
    std::lock_guard lock(video.mutex);
    return video.screen.cursor;
}

std::string RowText(int row) {
    std::lock_guard lock(video.mutex);
    std::string text(ScreenColumns, ' ');
    const int first = CellIndex(std::clamp(row, 1, ScreenRows), 1);
    for (int column = 0; column < ScreenColumns; ++column) {
        text[column] = static_cast<char>(video.screen.cells[first + column].character);
    }
    return text;
}

ScreenSnapshot TakeSnapshot() {
    std::lock_guard lock(video.mutex);
    return video.screen;
}

[[gnu::hot]] RowMask UpdateSnapshot(ScreenSnapshot& copy, std::uint64_t& copiedAt) {
    std::lock_guard lock(video.mutex);
    RowMask rows = 0;
    for (int row = 0; row < ScreenRows; ++row) {
        if (copiedAt != 0 && video.rowGeneration[row] <= copiedAt) continue;
        const auto first = video.screen.cells.begin() + row * ScreenColumns;
        std::copy(first, first + ScreenColumns, copy.cells.begin() + row * ScreenColumns);
        rows |= RowMask{1} << row;
    }
    copy.cursor = video.screen.cursor;
    copy.clears = video.screen.clears;
    copiedAt = video.generation;
    return rows;
}

std::uint64_t VideoGeneration() {
    std::lock_guard lock(video.mutex);
    return video.generation;
}

}  // namespace platform
