// The terminal: the renderer that turns screen memory into the fewest bytes that bring the
// terminal up to date, and the one output descriptor those bytes go to.
#include "platform/terminal/terminal.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string_view>
#include <thread>

#include "platform/system/descriptors.h"
#include "platform/system/hang_up.h"
#include "platform/system/steady_time.h"
#include "platform/terminal/cp437.h"
#include "platform/terminal/keyboard.h"

namespace platform::terminal {
namespace {

constexpr std::string_view EraseScreen = "\x1b[2J";
constexpr std::string_view CursorShow = "\x1b[?25h";
constexpr std::string_view CursorHide = "\x1b[?25l";
constexpr std::string_view WrapOff = "\x1b[?7l";
constexpr std::string_view WrapOn = "\x1b[?7h";
constexpr std::string_view ResetColours = "\x1b[0m";

constexpr auto FlushInterval = std::chrono::milliseconds(50);

// PC colour index (blue is 1, red 4) to ANSI colour index (red is 1, blue 4).
constexpr std::array<int, 8> AnsiColour = {0, 4, 2, 6, 1, 5, 3, 7};

// What a raw code page 437 terminal is sent for the bytes it would take as control codes.
constexpr std::array<char, 32> ControlLookAlikes = {
    ' ', 'o', 'o', '*', '*', '*', '*', '*',  // blank, smileys, card suits, bullet
    '#', 'o', '#', 'o', '+', 'd', 'd', '*',  // inverse bullet, circles, male, female, notes, sun
    '>', '<', '|', '!', 'P', 'S', '_', '|',  // pointers, up-down arrow, !!, pilcrow, section, bar
    '^', 'v', '>', '<', 'L', '-', '^', 'v',  // arrows, right angle, left-right arrow, triangles
};
constexpr char HouseLookAlike = '?';

struct GlyphTable {
    std::array<cp437::Utf8Bytes, 256> utf8{};
    std::array<char, 256> raw{};
};

constexpr GlyphTable BuildGlyphs() {
    GlyphTable table;
    for (int byte = 0; byte < 256; ++byte) {
        table.utf8[byte] =
            cp437::EncodeUtf8Bytes(cp437::CodePoint(static_cast<std::uint8_t>(byte)));
        table.raw[byte] = static_cast<char>(byte);
    }
    for (int byte = 0; byte < 32; ++byte) {
        table.raw[byte] = ControlLookAlikes[byte];
    }
    table.raw[127] = HouseLookAlike;
    return table;
}

constexpr GlyphTable Glyphs = BuildGlyphs();

[[gnu::hot]] std::string_view GlyphView(std::uint8_t character, Encoding encoding) {
    if (encoding == Encoding::Utf8) {
        return Glyphs.utf8[character].View();
    }
    return {&Glyphs.raw[character], 1};
}

// The decimal digits of a row or column (1 to 999).
[[gnu::hot]] void AppendNumber(std::string& out, int number) {
    if (number >= 100) out += static_cast<char>('0' + number / 100);
    if (number >= 10) out += static_cast<char>('0' + number / 10 % 10);
    out += static_cast<char>('0' + number % 10);
}

std::size_t NumberSize(int number) { return number >= 100 ? 3 : number >= 10 ? 2 : 1; }

// ESC [ row ; column H, appended without building a string of its own: the clock's once-a-second
// flush makes two of these.
[[gnu::hot]] void AppendCursorPosition(std::string& out, int row, int column) {
    out += "\x1b[";
    AppendNumber(out, row);
    out += ';';
    AppendNumber(out, column);
    out += 'H';
}

[[gnu::hot]] std::size_t CursorPositionSize(int row, int column) {
    return 4 + NumberSize(row) + NumberSize(column);
}

std::string CursorPosition(int row, int column) {
    std::string out;
    AppendCursorPosition(out, row, column);
    return out;
}

constexpr bool IsBlank(std::uint8_t character) {
    return character == ' ' || character == 0 || character == 255;
}

// Blanks differ only by their background: their foreground colour and blink never show.
constexpr bool LookAlike(const Cell& a, const Cell& b) {
    if (IsBlank(a.character) && IsBlank(b.character)) {
        return (a.attribute & 0x70) == (b.attribute & 0x70);
    }
    return a == b;
}

}  // namespace

std::string SizeText(int columns, int rows) {
    return std::to_string(columns) + " columns by " + std::to_string(rows) + " rows";
}

std::string GlyphBytes(std::uint8_t character, Encoding encoding) {
    return std::string(GlyphView(character, encoding));
}

std::string AttributeSequence(std::uint8_t attribute, Encoding encoding) {
    const int foreground = attribute & 15;
    const int background = (attribute >> 4) & 7;
    const bool blink = (attribute & 0x80) != 0;
    std::string out = "\x1b[0;";
    if (blink) {
        out += "5;";
    }
    const int colour = AnsiColour[foreground & 7];
    if (foreground < 8) {
        out += std::to_string(30 + colour);
    } else if (encoding == Encoding::Utf8) {
        out += std::to_string(90 + colour);
    } else {
        out += "1;" + std::to_string(30 + colour);
    }
    out += ";" + std::to_string(40 + AnsiColour[background]) + "m";
    return out;
}

// A row whose cells are byte for byte those the terminal shows needs nothing drawn. Most flushes
// change a row or two (the clock's once a second), so the cell by cell look is kept for those.
[[gnu::hot]] bool Renderer::RowUnchanged(const ScreenSnapshot& wanted, int row) const {
    static_assert(sizeof(Cell) == 2, "a cell is its character and attribute bytes, no padding");
    const std::size_t first = static_cast<std::size_t>(row) * ScreenColumns;
    return std::memcmp(&wanted.cells[first], &shown_.cells[first], ScreenColumns * sizeof(Cell)) ==
           0;
}

Renderer::Renderer(Encoding encoding, int visibleRows) : encoding_(encoding), visibleRows_(0) {
    SetVisibleRows(visibleRows);
}

void Renderer::Invalidate() {
    valid_ = false;
    cursorKnown_ = false;
    attributeKnown_ = false;
    cursorVisibleKnown_ = false;
}

void Renderer::SetVisibleRows(int rows) {
    rows = std::clamp(rows, 1, ScreenRows);
    if (rows != visibleRows_) {
        visibleRows_ = rows;
        Invalidate();
    }
}

std::string Renderer::Render(const ScreenSnapshot& wanted) {
    std::string out;
    Render(wanted, AllRows, out);
    return out;
}

[[gnu::hot]] void Renderer::Render(const ScreenSnapshot& wanted, RowMask rows, std::string& out) {
    if (wanted.clears != clearsSeen_) {
        clearsSeen_ = wanted.clears;
        valid_ = false;
    }
    if (!valid_) {
        Clear(out, wanted);
        rows = AllRows;
    }
    if (!wanted.cursor.visible) {
        ShowCursor(out, false);  // hidden before drawing, so it does not flicker across
    }
    for (int row = 0; row < visibleRows_; ++row) {
        if ((rows & (RowMask{1} << row)) == 0 || RowUnchanged(wanted, row)) continue;
        for (int column = 0; column < ScreenColumns; ++column) {
            const Cell& cell = wanted.cells[row * ScreenColumns + column];
            if (!LookAlike(cell, shown_.cells[row * ScreenColumns + column])) {
                MoveTo(out, row, column);
                DrawCell(out, row, column, cell);
            }
        }
    }
    PlaceCursor(out, wanted.cursor);
    if (wanted.cursor.visible) {
        ShowCursor(out, true);
    }
}

// The colours to clear in: those of the blanks most of the visible screen has (blink left out),
// so that the fewest cells need drawing after the clear.
std::uint8_t Renderer::ClearAttribute(const ScreenSnapshot& wanted) const {
    std::array<int, 128> blanks{};
    for (int index = 0; index < visibleRows_ * ScreenColumns; ++index) {
        const Cell& cell = wanted.cells[index];
        if (IsBlank(cell.character)) ++blanks[cell.attribute & 0x7F];
    }
    return static_cast<std::uint8_t>(std::max_element(blanks.begin(), blanks.end()) -
                                     blanks.begin());
}

// The terminal erases in the colours selected, so after the clear every cell is a blank in the
// clear's colours, which stay selected for the next character written.
void Renderer::Clear(std::string& out, const ScreenSnapshot& wanted) {
    const std::uint8_t attribute = ClearAttribute(wanted);
    out += AttributeSequence(attribute, encoding_);
    out += EraseScreen;
    shown_.cells.fill(Cell{' ', attribute});
    valid_ = true;
    shownAttribute_ = attribute;
    attributeKnown_ = true;
    cursorKnown_ = false;
}

[[gnu::hot]] void Renderer::MoveTo(std::string& out, int row, int column) {
    if (cursorKnown_ && shownRow_ == row && shownColumn_ == column) {
        return;
    }
    if (FillGap(out, row, column)) {
        return;
    }
    AppendCursorPosition(out, row + 1, column + 1);
    cursorKnown_ = true;
    shownRow_ = row;
    shownColumn_ = column;
}

// A short run of unchanged cells that look the same in the colours already selected is cheaper
// to write again than to jump over.
[[gnu::hot]] bool Renderer::FillGap(std::string& out, int row, int column) {
    if (!cursorKnown_ || !attributeKnown_ || shownRow_ != row || shownColumn_ > column) {
        return false;
    }
    const std::size_t jumpCost = CursorPositionSize(row + 1, column + 1);
    std::size_t cost = 0;
    for (int c = shownColumn_; c < column; ++c) {
        const Cell& cell = shown_.cells[row * ScreenColumns + c];
        if (!LookAlike(Cell{cell.character, shownAttribute_}, cell)) {
            return false;
        }
        cost += GlyphView(cell.character, encoding_).size();
        if (cost >= jumpCost) {
            return false;
        }
    }
    for (int c = shownColumn_; c < column; ++c) {
        out += GlyphView(shown_.cells[row * ScreenColumns + c].character, encoding_);
    }
    shownColumn_ = column;
    return true;
}

// Writes at the terminal's cursor, which then moves right; past column 80 where it is depends
// on the terminal, so it counts as unknown.
[[gnu::hot]] void Renderer::DrawCell(std::string& out, int row, int column, const Cell& cell) {
    if (!attributeKnown_ || cell.attribute != shownAttribute_) {
        out += AttributeSequence(cell.attribute, encoding_);
        shownAttribute_ = cell.attribute;
        attributeKnown_ = true;
    }
    out += GlyphView(cell.character, encoding_);
    shown_.cells[row * ScreenColumns + column] = cell;
    if (column + 1 < ScreenColumns) {
        shownColumn_ = column + 1;
    } else {
        cursorKnown_ = false;
    }
}

[[gnu::hot]] void Renderer::PlaceCursor(std::string& out, const CursorState& cursor) {
    const int row = std::clamp(cursor.row, 1, visibleRows_) - 1;
    const int column = std::clamp(cursor.column, 1, ScreenColumns) - 1;
    if (cursorKnown_ && shownRow_ == row && shownColumn_ == column) {
        return;
    }
    AppendCursorPosition(out, row + 1, column + 1);
    cursorKnown_ = true;
    shownRow_ = row;
    shownColumn_ = column;
}

[[gnu::hot]] void Renderer::ShowCursor(std::string& out, bool visible) {
    if (cursorVisibleKnown_ && shownCursorVisible_ == visible) {
        return;
    }
    out += visible ? CursorShow : CursorHide;
    cursorVisibleKnown_ = true;
    shownCursorVisible_ = visible;
}

// ---- The output descriptor ----------------------------------------------------------------

namespace {

// The small fields first and the two screens last, so that a flush of a few cells touches few
// cache lines.
struct Output {
    std::mutex mutex;
    bool attached = false;
    int fd = -1;
    bool socket = false;  // sent to without waiting first: a socket's send need never block
    int visibleRows = ScreenRows;
    telnet::LineProtocol protocol = telnet::LineProtocol::Plain;
    bool repaint = true;           // render even when screen memory has not changed
    std::uint64_t generation = 0;  // the generation `wanted` was copied at
    CursorState cursor;
    std::string bytes;  // what a flush sends, its room kept from one flush to the next
    std::chrono::steady_clock::time_point lastFlush{};
    std::uint64_t bytesSent = 0;
    bool failed = false;
    bool tooSmall = false;  // resized below the smallest size: nothing drawn until it grows
    bool held = false;      // a FlushHold is in force: only its thread flushes
    std::thread::id holder{};
    Renderer renderer{Encoding::Utf8};
    // Screen memory as the last flush copied it, brought up to date by the rows written since:
    // an idle door's flush once a second copies and compares the clock's row, not the screen.
    ScreenSnapshot wanted;
};

// Set by the SIGWINCH handler; the next flush looks at the terminal's new size.
std::atomic<bool> resizePending{false};

std::string TooSmallNotice() {
    return "\x1b[0m\x1b[2J\x1b[1;1HEnlarge the terminal to " +
           SizeText(SmallestColumns, SmallestRows) + " to go on.";
}

// Output waits for room in slices of this length, looking for a hang-up between them; and writes
// at most this much at a time (a terminal or pipe with room for it takes it without blocking).
constexpr int WriteWaitSliceMilliseconds = 200;
constexpr std::size_t WriteChunkBytes = 256;

// Never destroyed: the console's exit handler may still restore the terminal during exit.
[[gnu::hot]] Output& State() {
    static Output* output = new Output;
    return *output;
}

// Waits in short slices for room on the line, so that a caller who stays connected but stops
// reading cannot hold the program: a hang-up (SIGHUP, SIGTERM, the line closing) ends the wait.
bool WaitWritable(int fd) {
    pollfd entry{fd, POLLOUT, 0};
    for (;;) {
        const int ready = poll(&entry, 1, WriteWaitSliceMilliseconds);
        if (ready > 0) {
            return (entry.revents & (POLLERR | POLLHUP | POLLNVAL)) == 0;
        }
        if (ready < 0 && errno != EINTR) {
            return false;
        }
        if (keyboard::HangUpRequested()) {
            return false;
        }
    }
}

// Writes at most one chunk: to a socket at once without blocking (MSG_DONTWAIT), saving an idle
// door the poll before each of its once-a-second writes; to anything else after a wait for room.
[[gnu::hot]] ssize_t WriteChunk(const Output& output, std::string_view chunk) {
    if (output.socket)
        return send(output.fd, chunk.data(), chunk.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (!WaitWritable(output.fd)) {
        errno = EPIPE;
        return -1;
    }
    return write(output.fd, chunk.data(), chunk.size());
}

// The line failed with `error` (0: unknown; a socket then says what is pending on it), noted
// for the call log's end line.
bool LineFailed(const Output& output, int error) {
    if (error == 0 && output.socket) error = descriptors::PendingSocketError(output.fd);
    hang_up::NoteLineFailure(error);
    return false;
}

// Writes everything or nothing more: a failure means the caller's line is gone. Each write is
// small and never blocks: a blocking descriptor (which is not ours to make non-blocking: the
// board shares it) is written only after a wait for room, and a socket with no room waits for it.
[[gnu::hot]] bool WriteAll(Output& output, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = WriteChunk(output, bytes.substr(0, WriteChunkBytes));
        if (written > 0) {
            output.bytesSent += static_cast<std::uint64_t>(written);
            bytes.remove_prefix(static_cast<std::size_t>(written));
        } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!WaitWritable(output.fd)) return LineFailed(output, 0);
        } else if (!(written < 0 && errno == EINTR)) {
            return LineFailed(output, written < 0 ? errno : 0);
        }
    }
    return true;
}

// Sends bytes exactly as given: a failure means the caller's line is gone.
[[gnu::hot]] void SendBytes(Output& output, std::string_view bytes) {
    if (output.failed || bytes.empty()) {
        return;
    }
    if (!WriteAll(output, bytes)) {
        output.failed = true;
        keyboard::RequestHangUp();
    }
}

bool HoldsIac(std::string_view bytes) {
    return std::any_of(bytes.begin(), bytes.end(),
                       [](char byte) { return static_cast<unsigned char>(byte) == telnet::Iac; });
}

// Sends what the terminal is to show; on a telnet line a data byte 255 goes as two (copied only
// when there is one).
[[gnu::hot]] void Send(Output& output, std::string_view bytes) {
    if (output.protocol != telnet::LineProtocol::Plain && HoldsIac(bytes)) {
        SendBytes(output, telnet::EscapeOutput(bytes));
    } else {
        SendBytes(output, bytes);
    }
}

// After a resize: below the smallest size a notice replaces the screen and drawing stops; once
// the terminal is large enough again the whole screen is drawn anew from screen memory, which
// the program kept up to date all along.
void TakeNewSize(Output& output) {
    winsize size{};
    if (ioctl(output.fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
        // Not a terminal (a socket, a pipe): its size is not ours to know, but the signal says
        // the far end's screen changed (a web caller's line that came back): drawn anew.
        output.renderer.Invalidate();
        output.repaint = true;
        return;
    }
    if (size.ws_col < SmallestColumns || size.ws_row < SmallestRows) {
        if (!output.tooSmall) Send(output, TooSmallNotice());
        output.tooSmall = true;
        return;
    }
    output.tooSmall = false;
    output.visibleRows = std::min<int>(size.ws_row, ScreenRows);
    output.renderer.SetVisibleRows(output.visibleRows);
    output.renderer.Invalidate();
    output.repaint = true;
}

[[gnu::hot]] void FlushLocked(Output& output) {
    output.lastFlush = SteadyNow();
    if (!output.attached || output.failed) {
        return;
    }
    if (resizePending.exchange(false)) {
        TakeNewSize(output);
    }
    if (output.tooSmall) {
        return;
    }
    const std::uint64_t before = output.generation;
    const RowMask rows = UpdateSnapshot(output.wanted, output.generation);
    if (!output.repaint && output.generation == before && output.wanted.cursor == output.cursor) {
        return;
    }
    output.cursor = output.wanted.cursor;
    output.repaint = false;
    output.bytes.clear();
    output.renderer.Render(output.wanted, rows, output.bytes);
    Send(output, output.bytes);
}

}  // namespace

void Attach(int outputFd, Encoding encoding, int visibleRows, telnet::LineProtocol protocol) {
    Output& output = State();
    const std::lock_guard lock(output.mutex);
    output.attached = true;
    output.fd = outputFd;
    output.socket = descriptors::IsSocket(outputFd);
    output.protocol = protocol;
    output.visibleRows = std::clamp(visibleRows, 1, ScreenRows);
    output.renderer = Renderer(encoding, output.visibleRows);
    output.repaint = true;
    output.bytesSent = 0;
    output.failed = false;
    output.tooSmall = false;
    resizePending.store(false);
    Send(output, WrapOff);
}

std::optional<Encoding> EncodingFromProbeColumn(int column) {
    if (column == 2) return Encoding::Utf8;
    if (column == 3) return Encoding::Cp437;
    return std::nullopt;
}

void SendCharsetProbe() {
    Output& output = State();
    const std::lock_guard lock(output.mutex);
    if (output.attached) Send(output, CharsetProbe);
}

void SetEncoding(Encoding encoding) {
    Output& output = State();
    const std::lock_guard lock(output.mutex);
    output.renderer = Renderer(encoding, output.visibleRows);
    output.repaint = true;
}

void SendTelnetCommands(std::string_view commands) {
    Output& output = State();
    const std::lock_guard lock(output.mutex);
    if (output.attached && output.protocol != telnet::LineProtocol::Plain) {
        SendBytes(output, commands);
    }
}

void Detach() {
    Output& output = State();
    const std::lock_guard lock(output.mutex);
    output.attached = false;
    output.fd = -1;
}

bool Attached() {
    Output& output = State();
    const std::lock_guard lock(output.mutex);
    return output.attached;
}

bool HeldByAnotherThread(const Output& output) {
    return output.held && output.holder != std::this_thread::get_id();
}

[[gnu::hot]] void Flush() {
    Output& output = State();
    const std::lock_guard lock(output.mutex);
    if (HeldByAnotherThread(output)) return;
    FlushLocked(output);
}

bool FlushDueLocked(const Output& output) {
    return !HeldByAnotherThread(output) && SteadyNow() - output.lastFlush >= FlushInterval;
}

void FlushIfDue() {
    Output& output = State();
    const std::lock_guard lock(output.mutex);
    if (FlushDueLocked(output)) FlushLocked(output);
}

bool FlushDue() {
    Output& output = State();
    const std::lock_guard lock(output.mutex);
    return FlushDueLocked(output);
}

void ShowInsteadOfScreen(std::span<const std::string_view> lines) {
    Output& output = State();
    const std::lock_guard lock(output.mutex);
    if (!output.attached) return;
    std::string bytes(ResetColours);
    bytes += EraseScreen;
    for (std::size_t row = 0; row < lines.size(); ++row) {
        bytes += CursorPosition(static_cast<int>(row) + 1, 1);
        bytes += lines[row];
    }
    Send(output, bytes);
    output.tooSmall = true;
}

void Restore() {
    Output& output = State();
    const std::lock_guard lock(output.mutex);
    if (!output.attached) {
        return;
    }
    FlushLocked(output);
    std::string bytes(ResetColours);
    bytes += CursorShow;
    bytes += CursorPosition(output.visibleRows, 1);
    bytes += WrapOn;
    Send(output, bytes);
    output.attached = false;
}

FlushHold::FlushHold() {
    Output& output = State();
    const std::lock_guard lock(output.mutex);
    output.held = true;
    output.holder = std::this_thread::get_id();
}

FlushHold::~FlushHold() {
    Output& output = State();
    const std::lock_guard lock(output.mutex);
    output.held = false;
}

void NoteResize() { resizePending.store(true); }

void Invalidate() {
    Output& output = State();
    const std::lock_guard lock(output.mutex);
    output.renderer.Invalidate();
    output.repaint = true;
}

std::uint64_t BytesSent() {
    Output& output = State();
    const std::lock_guard lock(output.mutex);
    return output.bytesSent;
}

bool OutputFailed() {
    Output& output = State();
    const std::lock_guard lock(output.mutex);
    return output.failed;
}

}  // namespace platform::terminal
