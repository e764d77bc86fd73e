// The keyboard: PC keys (characters, or extended keys by their scan codes) from terminal input
// bytes or, headless, from a script; hang-up reported as such.
#pragma once

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/terminal/key.h"
#include "platform/terminal/telnet.h"

namespace platform::keyboard {

enum class KeyStatus { Nothing, Key, HungUp };

struct KeyRead {
    KeyStatus status = KeyStatus::Nothing;
    Key key;
    friend bool operator==(const KeyRead&, const KeyRead&) = default;
};

// Where the terminal says its cursor is (its answer to ESC [ 6 n: ESC [ row ; column R).
struct CursorReport {
    int row = 0;
    int column = 0;
    friend bool operator==(const CursorReport&, const CursorReport&) = default;
};

// A LF is the second half of a CR LF only when it arrives with the CR or right after it, within
// this time; later it is a key of its own (Ctrl-J, which is ENTER).
inline constexpr int LineFeedPairingMilliseconds = 100;

// How a terminal sends the characters of its keys: as UTF-8, or as code page 437 bytes.
enum class KeyCharset { Cp437, Utf8 };

// Turns terminal input bytes into PC keys. CSI and SS3 cursor and function-key sequences become
// extended keys, and every other well-formed CSI or SS3 sequence one unknown key; Enter is
// character 13 for CR, CR LF, CR NUL and a lone LF; other NULs are line padding and dropped; an
// ESC (or the start of a sequence) is held back until more bytes arrive or the input has gone
// idle, when it is released as it stands; bytes of malformed sequences pass through unchanged,
// one key each. From a UTF-8 terminal a character of several bytes is one key: its code page
// 437 character (one from 128 up), or the unknown key when it has none there; a sequence that
// is not UTF-8 (a lead byte and the continuation bytes after it, a stray continuation byte, a
// byte that no UTF-8 has) is one unknown key; a sequence begun is held back as an ESC is.
class KeyDecoder {
  public:
    using Clock = std::chrono::steady_clock;
    // Code page 437 until set.
    void SetCharset(KeyCharset charset) { charset_ = charset; }
    // `arrival`: when the bytes came (only the time between a CR and the bytes after it counts).
    void Feed(std::string_view bytes, Clock::time_point arrival = {});
    // The next key, if one is complete. `inputIdle`: no further byte came within the ESC delay,
    // so a held-back ESC or partial sequence is released.
    std::optional<Key> Next(bool inputIdle);
    // An ESC or the beginning of a sequence is waiting for more bytes.
    bool HoldingPrefix() const;
    // The bytes not yet decoded end in an ESC or the beginning of a sequence.
    bool EndsInPrefix() const;
    bool Empty() const { return start_ == pending_.size(); }
    // Takes the first cursor position report out of the bytes not yet decoded; the bytes around
    // it stay, to be decoded as keys.
    std::optional<CursorReport> TakeCursorReport();
    // A report asked for but not come in time may still come: the next one is dropped when it
    // does, never taken as a key (it has the form of a modified F3 key).
    void ExpectLateCursorReport() { lateCursorReport_ = true; }

  private:
    std::string_view Remaining() const;
    void Skip(std::size_t count);
    Key TakeCharacter();
    bool JoinsUtf8(char first) const;

    KeyCharset charset_ = KeyCharset::Cp437;

    std::string pending_;
    std::size_t start_ = 0;  // bytes of pending_ before this are already decoded
    bool afterCarriageReturn_ = false;
    Clock::time_point lastArrival_{};
    Clock::time_point carriageReturnArrival_{};
    bool lateCursorReport_ = false;
};

// How long a lone ESC waits for the rest of a sequence before it counts as ESC, unless set.
inline constexpr int EscapeDelayMilliseconds = 60;
// Sets that wait for real input from now on (a setting of the run; it outlives AttachInput).
void SetEscapeDelay(int milliseconds);
// How the attached input sends characters (code page 437 after AttachInput until set).
void SetKeyCharset(KeyCharset charset);

// Called each time the program is about to wait for a key (at the start of WaitKey), for as
// long as the input it came with stays attached: how a harness looks at every screen the user is
// asked about. Empty: nothing is called.
using KeyWaitObserver = std::function<void()>;

// Real input: bytes from a descriptor (a terminal, a pipe or a socket). At the end of the input
// the keys already sent are still delivered, then the line counts as hung up. Clears an earlier
// hang-up request. On a telnet line the telnet commands are taken out of the input and answered
// through the terminal, and this side's options are offered before the first key wait; a
// telnet line (quiet or not) is read at the caller's input pace (CallerInputPace).
void AttachInput(int inputFd, telnet::LineProtocol protocol = telnet::LineProtocol::Plain,
                 KeyWaitObserver observer = {});
// Headless input: the keys of a script, in order; when the script runs out the line counts as
// hung up, so a test run always ends.
void AttachScript(std::deque<Key> keys, KeyWaitObserver observer = {});
// Sends the telnet commands owed to the other end of a telnet line now (at the start, this
// side's offers, so that the client is in character mode before anything is asked of it).
void SendOwedTelnetCommands();
// What a telnet line's negotiation has shown of its round trip: whether this side offered its
// options on it (a telnet line, not a quiet one), and once the client has answered them, how
// long that took.
struct TelnetRoundTrip {
    bool offered = false;
    std::optional<std::chrono::milliseconds> measured;
    friend bool operator==(const TelnetRoundTrip&, const TelnetRoundTrip&) = default;
};
TelnetRoundTrip MeasuredRoundTrip();
// Asks nothing: waits for a cursor position report on the real input and takes it out; keys
// that come before or with it stay for the program. The wait, counted from the call, is what
// `allowedWait` says, asked again whenever input comes (the line's round trip may become known
// meanwhile). On a telnet line the telnet commands that come with it are answered. Nothing when
// headless or hung up. A report that comes later is dropped when it comes.
std::optional<CursorReport> AwaitCursorReport(
    const std::function<std::chrono::milliseconds()>& allowedWait);
// A watch over the key waits, for limits on a call: `due` tells when it wants `fire` called
// (nothing: not at all); while a key wait is still waiting at that time, `fire` is called, and
// may draw (the wait then goes on) or end the program. `keyCame` is called when a key ends a
// wait. The watch outlives AttachInput; an empty watch removes it.
struct KeyWaitWatch {
    std::function<std::optional<std::chrono::steady_clock::time_point>()> due;
    std::function<void()> fire;
    std::function<void()> keyCame;
};
void SetKeyWaitWatch(KeyWaitWatch watch);

// What the key waits need of the output side, which the keyboard does not write to itself:
// sending telnet commands to the other end of a telnet line, and bringing the terminal up to
// date when a wait wakes without a key (a resize redraws at once) or after the watch drew.
// Set by whoever attaches the terminal; it outlives AttachInput; an empty one sends nothing.
struct LineOutput {
    void (*sendTelnetCommands)(std::string_view commands) = nullptr;
    void (*refresh)() = nullptr;
};
void SetLineOutput(LineOutput output);

// When the last key came (a key wait's or a poll's); the time of AttachInput before the first.
std::chrono::steady_clock::time_point LastKeyTime();

// One key if one is there, without waiting (beyond the ESC delay for a held-back ESC).
KeyRead PollKey();
// For long work that polls the keyboard only now and then but takes keys already waiting as
// often as it likes: reads what the line holds into the key queue, taking no key.
void ReadWaitingInput();
// ReadWaitingInput, then the key PollKey would give, with one look at the line instead of two:
// for long work at its check-ins, where the second look costs more than the work between them.
KeyRead ReadAndPollKey();
// For check-ins of long work that come much faster than anyone types: whether to read the line
// (ReadAndPollKey) instead of taking only a key already queued (QueuedKey). True once `interval`
// has passed since `lineReadAt`, which it then sets; always for a headless script, whose keys
// come from polls alone.
bool LineReadDue(std::chrono::steady_clock::duration interval,
                 std::chrono::steady_clock::time_point& lineReadAt);
// A key already in the key queue (read from the line and complete), or the hang-up; never reads
// the line and never waits. A headless script's keys are not queued: they come from PollKey and
// WaitKey only.
KeyRead QueuedKey();
// A look at the key queue cheap enough for every record of a scan: false when QueuedKey has
// nothing for certain (it may also have nothing when true).
bool KeyMayBeQueued();
namespace detail {
inline std::atomic<bool> keyMayBeQueued{false};
}
inline bool KeyMayBeQueued() { return detail::keyMayBeQueued.load(std::memory_order_relaxed); }
// Sleeps until a key comes or the line is gone. Uses no CPU while it waits. What the screens
// drew is for the caller to send first.
KeyRead WaitKey();

// The same, but for at most `limit` (then Nothing), with neither the observer nor the watch.
KeyRead WaitKeyFor(std::chrono::milliseconds limit);

// Work that signals leave to the thread that reads keys (the console's stop and continue): run at
// the start of every poll, and so at once when WakeKeyWait wakes a key wait. Nothing by default.
void SetSignalService(void (*service)());
// Wakes a key wait so that it polls again (and runs the signal service). Async-signal-safe.
void WakeKeyWait();

// Called from signal handlers (SIGHUP, SIGTERM) and on output failure: the next poll or wait
// reports a hang-up. Async-signal-safe.
void RequestHangUp();
bool HangUpRequested();
// True once a poll or wait has reported the line hung up (or a hang-up was requested).
bool LineGone();

}  // namespace platform::keyboard
