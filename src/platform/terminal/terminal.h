// The only writer of bytes to the terminal: renders screen memory as the differences from what
// the terminal already shows, in UTF-8 or raw code page 437, with the PC colours mapped to ANSI.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/terminal/telnet.h"
#include "platform/terminal/video.h"

namespace platform::terminal {

enum class Encoding { Utf8, Cp437 };

// The smallest terminal the program draws on: every column of screen memory, and every row but
// the bottom one (the 25th, which such a terminal leaves out).
inline constexpr int SmallestColumns = ScreenColumns;
inline constexpr int SmallestRows = ScreenRows - 1;

// A terminal's size as the notices give it: "80 columns by 24 rows".
std::string SizeText(int columns, int rows);

// Pure renderer: given what the terminal shows and what screen memory holds, produces the bytes
// that bring the terminal up to date. A renderer that has never drawn starts with a full clear,
// and so does every render after screen memory was cleared (whatever else reached the terminal
// in between is gone then). A clear erases in the background most of the screen's blanks have,
// so that every cell shows its PC colours, never the terminal's own.
class Renderer {
  public:
    explicit Renderer(Encoding encoding, int visibleRows = ScreenRows);
    std::string Render(const ScreenSnapshot& wanted);
    // The same, appended to `out`, looking only at the rows of `rows` for what changed: every
    // other row must be as it was in the `wanted` of the last render (a renderer that must draw
    // everything anew looks at every row all the same).
    void Render(const ScreenSnapshot& wanted, RowMask rows, std::string& out);
    void Invalidate();  // the next Render repaints everything
    void SetVisibleRows(int rows);

  private:
    bool RowUnchanged(const ScreenSnapshot& wanted, int row) const;
    std::uint8_t ClearAttribute(const ScreenSnapshot& wanted) const;
    void Clear(std::string& out, const ScreenSnapshot& wanted);
    void MoveTo(std::string& out, int row, int column);
    bool FillGap(std::string& out, int row, int column);
    void DrawCell(std::string& out, int row, int column, const Cell& cell);
    void PlaceCursor(std::string& out, const CursorState& cursor);
    void ShowCursor(std::string& out, bool visible);

    Encoding encoding_;
    int visibleRows_;
    bool valid_ = false;
    std::uint64_t clearsSeen_ = 0;
    std::uint8_t shownAttribute_ = 7;
    bool attributeKnown_ = false;
    int shownRow_ = 0;  // 0-based, where the terminal's cursor is when cursorKnown_
    int shownColumn_ = 0;
    bool cursorKnown_ = false;
    bool cursorVisibleKnown_ = false;
    bool shownCursorVisible_ = true;
    ScreenSnapshot shown_;  // last: a flush of a few cells touches the fields above and a row
};

// The bytes for one code page 437 character in the given encoding; never a control code.
std::string GlyphBytes(std::uint8_t character, Encoding encoding);

// The SGR sequence selecting a PC attribute (bright foregrounds bright, blink as blink).
std::string AttributeSequence(std::uint8_t attribute, Encoding encoding);

// Attach the real terminal: output descriptor, encoding, rows the terminal can show (rows below
// are never drawn), and whether the line is a telnet connection (every byte 255 is then sent
// twice). Turns the terminal's line wrap off first.
void Attach(int outputFd, Encoding encoding, int visibleRows,
            telnet::LineProtocol protocol = telnet::LineProtocol::Plain);
// Telnet commands for the other end of a telnet line, sent as they are. Nothing happens when
// detached or when the line is not a telnet line.
void SendTelnetCommands(std::string_view commands);
// Asking the terminal which character set it shows: the cursor to the top left, one character
// whose UTF-8 form is two code page 437 characters, and a request for the cursor's position.
inline constexpr std::string_view CharsetProbe = "\x1b[1;1H\xc3\xa9\x1b[6n";
// What the cursor's column after the probe tells: 2 is a UTF-8 terminal (one character), 3 a
// code page 437 one (two); anything else tells nothing.
std::optional<Encoding> EncodingFromProbeColumn(int column);
// Sends the probe now (the first screen clears what it leaves). Nothing happens when detached.
void SendCharsetProbe();
// The encoding from the next flush on, which draws the whole screen anew.
void SetEncoding(Encoding encoding);
// Headless: forget the descriptor without writing anything; flushes do nothing.
void Detach();
bool Attached();

// Sends what changed since the last flush, then places the terminal's cursor where the program
// has it. Thread-safe (the clock flushes from its own thread). Nothing happens when detached.
void Flush();
// During long work: flushes only when the last flush is older than the bounded interval.
void FlushIfDue();
// Whether FlushIfDue would flush now, for long work that brings screen memory up to date only
// when it is to be shown.
bool FlushDue();

// While one exists, only the thread that made it flushes (the clock's flushes from its own
// thread are skipped; its cells go out with the holder's next flush). Long work that brings the
// screen up to date in steps holds flushes so that the terminal only ever shows whole steps.
class FlushHold {
  public:
    FlushHold();
    ~FlushHold();
    FlushHold(const FlushHold&) = delete;
    FlushHold& operator=(const FlushHold&) = delete;
};

// For a terminal too small for the screen: clears it and writes these lines of plain ASCII text
// from the top left, one a row, in the terminal's own colours; nothing more is drawn until the
// terminal is detached. Nothing happens when detached.
void ShowInsteadOfScreen(std::span<const std::string_view> lines);

// Leaves the terminal usable: a last flush, colours reset, cursor shown at column 1 of the last
// visible row (below row 23), line wrap back on; then detaches. Safe to call more than once; the
// last screen stays visible.
void Restore();

// Called from the SIGWINCH handler: the next flush takes the terminal's new size. Below the
// smallest size a notice replaces the screen and nothing more is drawn; large enough again, the
// whole screen is drawn anew. On a line with no size to ask (a socket, a pipe) the whole screen
// is drawn anew: its far end asks so when what it showed was lost. Async-signal-safe.
void NoteResize();

// Forces a full repaint at the next flush (the terminal's contents are no longer known).
void Invalidate();

// Bytes written to the terminal since it was attached.
std::uint64_t BytesSent();
// True once a write to the terminal failed (the caller's line is gone).
bool OutputFailed();

}  // namespace platform::terminal
