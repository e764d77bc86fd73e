// Screen memory: one lock guards the cells, the cursor and the colour, because the clock's tick
// thread writes its cells while the program draws.
#include "platform/terminal/video.h"

#include <algorithm>
#include <mutex>

namespace platform {
namespace {

// Holds the 80 by 25 screen as cells, a cursor and a current colour, which text calls write
// through and the terminal's flush copies out whole. Each public function takes the one lock for
// its full length, and the Locked helpers expect it held, since the mutex is not recursive.
// Changes to cells raise a generation count that lets a flush skip an unchanged screen; cursor
// moves do not, so the flush compares the cursor separately.
std::mutex videoMutex;
ScreenSnapshot screen;
std::uint8_t attribute = 7;
std::uint64_t generation = 0;

// Turns 1-based positions into a 0-based index without checking the range: row 2, column 1 gives
// 80.
int CellIndex(int row, int column) { return (row - 1) * ScreenColumns + (column - 1); }

void ScrollUpLocked() {
    // The ranges overlap, which a forward copy allows because the destination starts before the
    // source.
    std::copy(screen.cells.begin() + ScreenColumns, screen.cells.end(), screen.cells.begin());
    std::fill(screen.cells.end() - ScreenColumns, screen.cells.end(), Cell{' ', attribute});
}

// Moves the cursor to column 1 of the next row, scrolling on the bottom row.
void NewLineLocked() {
    screen.cursor.column = 1;
    if (screen.cursor.row < ScreenRows) {
        ++screen.cursor.row;
    } else {
        ScrollUpLocked();
    }
}

void PutCharacterLocked(char character) {
    // The wrap waits for the next character: after column 80 the cursor rests at 81, so filling
    // the bottom right cell does not scroll.
    if (screen.cursor.column > ScreenColumns) NewLineLocked();
    screen.cells[CellIndex(screen.cursor.row, screen.cursor.column)] =
        Cell{static_cast<std::uint8_t>(character), attribute};
    ++screen.cursor.column;
}

}  // namespace

void ResetVideo() {
    std::lock_guard lock(videoMutex);
    screen = ScreenSnapshot{};
    attribute = 7;
    // Counts on rather than restarting, so that a flush sees the reset as a change.
    ++generation;
}

void Locate(int row, int column) {
    std::lock_guard lock(videoMutex);
    screen.cursor.row = std::clamp(row, 1, ScreenRows);
    screen.cursor.column = std::clamp(column, 1, ScreenColumns);
}

void SetCursorVisible(bool visible) {
    std::lock_guard lock(videoMutex);
    screen.cursor.visible = visible;
}

void SetColour(int foreground, int background) {
    std::lock_guard lock(videoMutex);
    attribute = MakeAttribute(foreground, background);
}

std::uint8_t CurrentAttribute() {
    std::lock_guard lock(videoMutex);
    return attribute;
}

void WriteText(std::string_view cp437) {
    std::lock_guard lock(videoMutex);
    for (char character : cp437) PutCharacterLocked(character);
    ++generation;
}

void WriteLine(std::string_view cp437) {
    std::lock_guard lock(videoMutex);
    for (char character : cp437) PutCharacterLocked(character);
    // After exactly 80 characters this is the only row change, so no blank row follows.
    NewLineLocked();
    ++generation;
}

void ClearVideo() {
    std::lock_guard lock(videoMutex);
    screen.cells.fill(Cell{' ', attribute});
    // A changed count makes the renderer erase the terminal and draw anew.
    ++screen.clears;
    screen.cursor.row = 1;
    screen.cursor.column = 1;
    ++generation;
}

void PokeCells(int row, int column, std::string_view cp437, std::uint8_t cellAttribute) {
    std::lock_guard lock(videoMutex);
    if (row < 1 || row > ScreenRows || column < 1) return;
    int index = CellIndex(row, column);
    for (char character : cp437) {
        // Text past column 80 runs on into the next row and is cut at the screen's end: from row
        // 25, column 79, only two characters fit.
        if (index >= ScreenCells) break;
        screen.cells[index++] = Cell{static_cast<std::uint8_t>(character), cellAttribute};
    }
    ++generation;
}

Cell CellAt(int row, int column) {
    std::lock_guard lock(videoMutex);
    return screen
        .cells[CellIndex(std::clamp(row, 1, ScreenRows), std::clamp(column, 1, ScreenColumns))];
}

CursorState Cursor() {
    std::lock_guard lock(videoMutex);
    return screen.cursor;
}

std::string RowText(int row) {
    std::lock_guard lock(videoMutex);
    std::string text(ScreenColumns, ' ');
    const int first = CellIndex(std::clamp(row, 1, ScreenRows), 1);
    for (int column = 0; column < ScreenColumns; ++column) {
        text[column] = static_cast<char>(screen.cells[first + column].character);
    }
    return text;
}

ScreenSnapshot TakeSnapshot() {
    std::lock_guard lock(videoMutex);
    return screen;
}

std::uint64_t VideoGeneration() {
    std::lock_guard lock(videoMutex);
    return generation;
}

}  // namespace platform
