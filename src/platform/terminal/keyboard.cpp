// The keyboard: decoding of terminal input into PC keys, the input descriptor or key script, and
// the hang-up request that signal handlers and the output use to end the session.
#include "platform/terminal/keyboard.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>

#include "platform/system/descriptors.h"
#include "platform/system/hang_up.h"
#include "platform/system/input_pace.h"
#include "platform/system/wake_pipe.h"
#include "platform/terminal/cp437.h"

namespace platform::keyboard {
namespace {

constexpr char Escape = '\x1b';
constexpr std::size_t MaxSequenceLength = 16;  // a longer "sequence" is hostile or garbage

struct FinalKey {
    char final;
    char scanCode;
};

// ESC [ <final> (with or without parameters such as 1;5) and ESC O <final>.
constexpr FinalKey LetterKeys[] = {
    {'A', ScanUp},  {'B', ScanDown},   {'C', ScanRight},  {'D', ScanLeft},   {'H', ScanHome},
    {'F', ScanEnd}, {'P', ScanF1 + 0}, {'Q', ScanF1 + 1}, {'R', ScanF1 + 2}, {'S', ScanF1 + 3},
};

struct NumberKey {
    int number;
    char scanCode;
};

// ESC [ <number> ~
constexpr NumberKey TildeKeys[] = {
    {1, ScanHome},     {2, ScanInsert},  {3, ScanDelete},  {4, ScanEnd},     {5, ScanPageUp},
    {6, ScanPageDown}, {7, ScanHome},    {8, ScanEnd},     {11, ScanF1 + 0}, {12, ScanF1 + 1},
    {13, ScanF1 + 2},  {14, ScanF1 + 3}, {15, ScanF1 + 4}, {17, ScanF1 + 5}, {18, ScanF1 + 6},
    {19, ScanF1 + 7},  {20, ScanF1 + 8}, {21, ScanF1 + 9}, {23, ScanF11},    {24, ScanF12},
};

// The Linux console's F1-F5: ESC [ [ A .. ESC [ [ E.
constexpr FinalKey LinuxConsoleKeys[] = {
    {'A', ScanF1 + 0}, {'B', ScanF1 + 1}, {'C', ScanF1 + 2}, {'D', ScanF1 + 3}, {'E', ScanF1 + 4},
};

enum class MatchKind { Complete, Incomplete, Unknown };

struct Match {
    MatchKind kind;
    std::size_t length = 0;
    char scanCode = 0;
};

constexpr Match Incomplete{MatchKind::Incomplete};
constexpr Match Unknown{MatchKind::Unknown};

// A whole sequence that is no key the decoder knows: one unknown key all the same.
constexpr Match UnknownKey(std::size_t length) {
    return {MatchKind::Complete, length, ScanUnknown};
}

template <typename Table>
Match FindFinal(const Table& table, char final, std::size_t length) {
    for (const FinalKey& entry : table) {
        if (entry.final == final) {
            return {MatchKind::Complete, length, entry.scanCode};
        }
    }
    return UnknownKey(length);
}

bool IsParameter(char c) { return c >= 0x30 && c <= 0x3F; }
bool IsIntermediate(char c) { return c >= 0x20 && c <= 0x2F; }
bool IsFinal(char c) { return c >= 0x40 && c <= 0x7E; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Plain numeric parameters ("", "5", "1;5"); private forms such as "?1" or "<0" are not keys.
bool NumericParameters(std::string_view parameters) {
    for (const char c : parameters) {
        if (!IsDigit(c) && c != ';') {
            return false;
        }
    }
    return true;
}

// The first parameter, or -1 when it is missing or absurdly long.
int FirstNumber(std::string_view parameters) {
    int number = 0;
    std::size_t digits = 0;
    for (; digits < parameters.size() && IsDigit(parameters[digits]); ++digits) {
        if (digits == 3) {
            return -1;
        }
        number = number * 10 + (parameters[digits] - '0');
    }
    return digits == 0 ? -1 : number;
}

// A whole CSI sequence: its parameters and its final byte (intermediates make it no key).
Match FindCsiKey(std::string_view parameters, bool intermediates, char final, std::size_t length) {
    if (!NumericParameters(parameters) || intermediates) {
        return UnknownKey(length);
    }
    if (final != '~') {
        return FindFinal(LetterKeys, final, length);
    }
    const int number = FirstNumber(parameters);
    for (const NumberKey& entry : TildeKeys) {
        if (entry.number == number) {
            return {MatchKind::Complete, length, entry.scanCode};
        }
    }
    return UnknownKey(length);
}

// `bytes` starts with ESC [ [: the Linux console's function keys, ESC [ [ and a letter.
Match MatchLinuxConsole(std::string_view bytes) {
    if (bytes.size() == 3) return Incomplete;
    if (!IsFinal(bytes[3])) return UnknownKey(3);  // ESC [ [ is a whole sequence by itself
    return FindFinal(LinuxConsoleKeys, bytes[3], 4);
}

// `bytes` starts with ESC [.
Match MatchCsi(std::string_view bytes) {
    if (bytes.size() > 2 && bytes[2] == '[') {
        return MatchLinuxConsole(bytes);
    }
    std::size_t end = 2;
    while (end < bytes.size() && IsParameter(bytes[end])) {
        ++end;
    }
    const std::size_t parametersEnd = end;
    while (end < bytes.size() && IsIntermediate(bytes[end])) {
        ++end;
    }
    if (end >= MaxSequenceLength) {
        return Unknown;
    }
    if (end == bytes.size()) {
        return Incomplete;
    }
    if (!IsFinal(bytes[end])) {
        return Unknown;
    }
    return FindCsiKey(bytes.substr(2, parametersEnd - 2), parametersEnd != end, bytes[end],
                      end + 1);
}

// `bytes` starts with ESC.
Match MatchSequence(std::string_view bytes) {
    if (bytes.size() < 2) {
        return Incomplete;
    }
    if (bytes[1] == '[') {
        return MatchCsi(bytes);
    }
    if (bytes[1] == 'O') {
        if (bytes.size() == 2) return Incomplete;
        return IsFinal(bytes[2]) ? FindFinal(LetterKeys, bytes[2], 3) : Unknown;
    }
    return Unknown;
}

// Reads the digits at `at`; false when there are none or too many to be a screen position.
bool ReadPosition(std::string_view bytes, std::size_t& at, int& number) {
    const int first = FirstNumber(bytes.substr(at));
    if (first < 0) return false;
    number = first;
    while (at < bytes.size() && IsDigit(bytes[at])) ++at;
    return true;
}

struct FoundReport {
    CursorReport report;
    std::size_t length = 0;  // 0: `bytes` does not start with a whole report
};

// `bytes` starts with ESC [ row ; column R.
FoundReport ParseCursorReport(std::string_view bytes) {
    FoundReport found;
    std::size_t at = 2;
    if (bytes.substr(0, 2) != "\x1b[" || !ReadPosition(bytes, at, found.report.row) ||
        at >= bytes.size() || bytes[at++] != ';' || !ReadPosition(bytes, at, found.report.column) ||
        at >= bytes.size() || bytes[at] != 'R')
        return {};
    found.length = at + 1;
    return found;
}

// ---- UTF-8 -------------------------------------------------------------------------------------

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The bytes of the sequence a lead byte begins (as its high bits say, whether or not it can
// begin a well-formed character); 1 for a byte that begins none.
std::size_t Utf8Length(unsigned char lead) {
    if (lead >= 0xF8) return 1;
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

struct Utf8Match {
    MatchKind kind;  // Complete or Incomplete
    std::size_t length = 0;
    Key key;
};

// `bytes` starts with a byte from 128 up: one key of a character, or of what is not one.
Utf8Match MatchUtf8(std::string_view bytes) {
    const auto lead = static_cast<unsigned char>(bytes.front());
    const std::size_t wanted = Utf8Length(lead);
    std::size_t length = 1;
    while (length < wanted && length < bytes.size() &&
           IsContinuation(static_cast<unsigned char>(bytes[length])))
        ++length;
    const Key unknown = Key::Extended(ScanUnknown);
    // Released as it stands once the input has gone idle: a sequence never finished.
    if (length < wanted && length == bytes.size()) return {MatchKind::Incomplete, length, unknown};
    std::size_t position = 0;
    const std::optional<char32_t> character = cp437::DecodeUtf8(bytes.substr(0, length), position);
    if (!character || position != length) return {MatchKind::Complete, length, unknown};
    // Only the PC's own characters from 128 up: a glyph of a control byte (an arrow, a smiley)
    // is never typed as that control.
    const std::optional<std::uint8_t> pc = cp437::FromCodePoint(*character);
    if (!pc || *pc < 0x80) return {MatchKind::Complete, length, unknown};
    return {MatchKind::Complete, length, Key::Char(static_cast<char>(*pc))};
}

}  // namespace

std::optional<CursorReport> KeyDecoder::TakeCursorReport() {
    for (std::size_t at = pending_.find(Escape, start_); at != std::string::npos;
         at = pending_.find(Escape, at + 1)) {
        const FoundReport found = ParseCursorReport(std::string_view(pending_).substr(at));
        if (found.length == 0) continue;
        pending_.erase(at, found.length);
        lateCursorReport_ = false;
        return found.report;
    }
    return std::nullopt;
}

void KeyDecoder::Feed(std::string_view bytes, Clock::time_point arrival) {
    if (afterCarriageReturn_ && Empty() &&
        arrival - carriageReturnArrival_ > std::chrono::milliseconds(LineFeedPairingMilliseconds))
        afterCarriageReturn_ = false;
    pending_.erase(0, start_);
    start_ = 0;
    pending_.append(bytes);
    lastArrival_ = arrival;
}

std::string_view KeyDecoder::Remaining() const { return std::string_view(pending_).substr(start_); }

// Takes `count` bytes; a CR taken by itself may be the first half of a CR LF.
void KeyDecoder::Skip(std::size_t count) {
    afterCarriageReturn_ = count == 1 && Remaining().front() == '\r';
    if (afterCarriageReturn_) carriageReturnArrival_ = lastArrival_;
    start_ += count;
}

Key KeyDecoder::TakeCharacter() {
    const char character = Remaining().front();
    Skip(1);
    return Key::Char(character);
}

std::optional<Key> KeyDecoder::Next(bool inputIdle) {
    while (!Empty()) {
        const std::string_view bytes = Remaining();
        const char first = bytes.front();
        if (first == '\0' || (first == '\n' && afterCarriageReturn_)) {
            Skip(1);  // padding, or the second half of a CR LF
            continue;
        }
        if (first == '\n') {
            Skip(1);
            return Key::Enter;
        }
        if (JoinsUtf8(first)) {
            const Utf8Match match = MatchUtf8(bytes);
            if (match.kind == MatchKind::Incomplete && !inputIdle) return std::nullopt;
            Skip(match.length);
            return match.key;
        }
        if (first != Escape) {
            return TakeCharacter();
        }
        if (lateCursorReport_) {
            if (const FoundReport found = ParseCursorReport(bytes); found.length > 0) {
                start_ += found.length;
                lateCursorReport_ = false;
                continue;
            }
        }
        const Match match = MatchSequence(bytes);
        if (match.kind == MatchKind::Complete) {
            Skip(match.length);
            return Key::Extended(match.scanCode);
        }
        if (match.kind == MatchKind::Incomplete && !inputIdle) {
            return std::nullopt;
        }
        return TakeCharacter();  // ESC on its own; what followed it comes out as plain keys
    }
    return std::nullopt;
}

bool KeyDecoder::JoinsUtf8(char first) const {
    return charset_ == KeyCharset::Utf8 && static_cast<unsigned char>(first) >= 0x80;
}

bool KeyDecoder::EndsInPrefix() const {
    const std::string_view bytes = Remaining();
    // A UTF-8 character begun in the last bytes (its lead at most three from the end).
    for (std::size_t back = 1; back <= std::min<std::size_t>(3, bytes.size()); ++back) {
        const std::string_view tail = bytes.substr(bytes.size() - back);
        if (IsContinuation(static_cast<unsigned char>(tail.front()))) continue;
        if (JoinsUtf8(tail.front()) && MatchUtf8(tail).kind == MatchKind::Incomplete) return true;
        break;
    }
    const std::size_t last = bytes.rfind(Escape);
    return last != std::string_view::npos &&
           MatchSequence(bytes.substr(last)).kind == MatchKind::Incomplete;
}

bool KeyDecoder::HoldingPrefix() const {
    const std::string_view bytes = Remaining();
    if (bytes.empty()) return false;
    if (JoinsUtf8(bytes.front())) return MatchUtf8(bytes).kind == MatchKind::Incomplete;
    return bytes.front() == Escape && MatchSequence(bytes).kind == MatchKind::Incomplete;
}

// ---- Input sources ------------------------------------------------------------------------

namespace {

enum class Source { None, Descriptor, Script };

struct Input {
    Source source = Source::None;
    int fd = -1;
    KeyDecoder decoder;
    bool endOfInput = false;
    bool hungUp = false;
    telnet::LineProtocol protocol = telnet::LineProtocol::Plain;
    telnet::InputFilter telnetFilter;
    std::string telnetReplies;  // owed to the other end, sent before the next wait
    bool queueEndsIdle =
        false;  // nothing came after the ESC the key queue ends in, within the delay
    std::deque<Key> script;
    KeyWaitObserver observer;
    KeyWaitWatch watch;
    LineOutput output;
    std::chrono::steady_clock::time_point lastKeyAt = std::chrono::steady_clock::now();
    // On a telnet line: when this side's offers went out, and when the client's first answer came.
    std::optional<std::chrono::steady_clock::time_point> offerSentAt;
    std::optional<std::chrono::steady_clock::time_point> offerAnsweredAt;
    // On a telnet line, the pace the caller's bytes are read at (a flood is read slowly).
    std::optional<InputPace> pace;
};

// Never destroyed: the console's exit handler runs during exit.
Input& State() {
    static Input* input = new Input;
    return *input;
}

std::atomic<int> escapeDelayMilliseconds{EscapeDelayMilliseconds};

// Touched from signal handlers: lock-free atomics only (the wake pipe's ends are such).
WakePipe keyWakePipe;
std::atomic<void (*)()> signalService{nullptr};

// A fresh session: a hang-up asked for before belongs to the previous one.
void Reset(Input& input, Source source) {
    keyWakePipe.Open();
    hang_up::Clear();
    keyWakePipe.Drain();
    input.source = source;
    input.fd = -1;
    input.decoder = KeyDecoder();
    input.endOfInput = false;
    input.hungUp = false;
    input.protocol = telnet::LineProtocol::Plain;
    input.telnetFilter = telnet::InputFilter();
    input.telnetReplies.clear();
    input.queueEndsIdle = false;
    input.script.clear();
    input.observer = nullptr;
    input.offerSentAt.reset();
    input.offerAnsweredAt.reset();
    input.pace.reset();
}

void SendTelnetReplies(Input& input) {
    if (!input.telnetReplies.empty()) {
        // The first commands of a telnet line are this side's offers.
        if (input.protocol == telnet::LineProtocol::Telnet && !input.offerSentAt)
            input.offerSentAt = std::chrono::steady_clock::now();
        if (input.output.sendTelnetCommands) input.output.sendTelnetCommands(input.telnetReplies);
        input.telnetReplies.clear();
    }
}

// The bytes of the line as keys see them: on a telnet line without the telnet commands.
void Take(Input& input, std::string_view bytes, std::chrono::steady_clock::time_point arrival) {
    input.queueEndsIdle = false;
    detail::keyMayBeQueued.store(true, std::memory_order_relaxed);
    if (input.protocol == telnet::LineProtocol::Plain) {
        input.decoder.Feed(bytes, arrival);
        return;
    }
    input.decoder.Feed(input.telnetFilter.Feed(bytes), arrival);
    if (input.offerSentAt && !input.offerAnsweredAt && input.telnetFilter.OfferAnswered())
        input.offerAnsweredAt = arrival;
    input.telnetReplies += input.telnetFilter.TakeReplies();
    SendTelnetReplies(input);
}

void ReadChunk(Input& input) {
    char buffer[4096];
    std::size_t room = sizeof buffer;
    const auto now = std::chrono::steady_clock::now();
    if (input.pace) room = std::min(room, input.pace->Allowed(now));
    if (room == 0) return;
    const ssize_t count = read(input.fd, buffer, room);
    if (count > 0) {
        if (input.pace) input.pace->Took(static_cast<std::size_t>(count), now);
        Take(input, std::string_view(buffer, static_cast<std::size_t>(count)),
             std::chrono::steady_clock::now());
    } else if (count == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
        if (count < 0) hang_up::NoteLineFailure(errno);
        input.endOfInput = true;
    }
}

// Waits up to `timeoutMilliseconds` (-1: for ever) for input or a hang-up request and reads
// what came. Returns false when the wait was cut short by a hang-up request.
bool AwaitInput(Input& input, int timeoutMilliseconds) {
    pollfd entries[2] = {{input.fd, POLLIN, 0}, {keyWakePipe.ReadEnd(), POLLIN, 0}};
    // A caller past the pace is not read until it allows (a hang-up is still seen).
    const int paced = input.pace ? static_cast<int>(std::min<long long>(
                                       input.pace->WaitBeforeReading(std::chrono::steady_clock::now())
                                           .count(),
                                       24LL * 3600 * 1000))
                                 : 0;
    if (paced > 0) {
        entries[0].events = 0;
        if (timeoutMilliseconds < 0 || paced < timeoutMilliseconds) timeoutMilliseconds = paced;
    }
    const int ready = poll(entries, 2, timeoutMilliseconds);
    if (ready <= 0) {
        return true;  // timed out, or a signal interrupted the wait
    }
    if (entries[0].revents & POLLIN) {
        ReadChunk(input);
    } else if (entries[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
        if (entries[0].revents & POLLERR)
            hang_up::NoteLineFailure(descriptors::PendingSocketError(input.fd));
        input.endOfInput = true;
    }
    if (entries[1].revents & POLLIN) keyWakePipe.Drain();  // a hang-up stays asked for all the same
    return !hang_up::Requested();
}

// A held-back ESC (at the front of the bytes, or with `holding` another place) gets the ESC
// delay for the rest of its sequence to arrive. True when it is still held: the input went idle.
bool AwaitRestOfSequence(Input& input,
                         bool (KeyDecoder::*holding)() const = &KeyDecoder::HoldingPrefix) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(escapeDelayMilliseconds.load());
    while ((input.decoder.*holding)() && !input.endOfInput) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0 || !AwaitInput(input, static_cast<int>(left.count()))) {
            break;
        }
    }
    return (input.decoder.*holding)();
}

std::optional<Key> TakeKey(Input& input) {
    if (auto key = input.decoder.Next(false)) {
        return key;
    }
    if (!input.endOfInput) {
        AwaitInput(input, 0);
        if (auto key = input.decoder.Next(false)) {
            return key;
        }
        AwaitRestOfSequence(input);
    }
    return input.decoder.Next(true);
}

KeyRead HungUp(Input& input) {
    input.hungUp = true;
    return {KeyStatus::HungUp, {}};
}

KeyRead PollDescriptor(Input& input) {
    if (auto key = TakeKey(input)) {
        return {KeyStatus::Key, std::move(*key)};
    }
    if (input.endOfInput) {
        return HungUp(input);
    }
    return {};
}

KeyRead PopScript(Input& input) {
    if (input.script.empty()) {
        return HungUp(input);
    }
    KeyRead read{KeyStatus::Key, std::move(input.script.front())};
    input.script.pop_front();
    return read;
}

}  // namespace

void AttachInput(int inputFd, telnet::LineProtocol protocol, KeyWaitObserver observer) {
    Input& input = State();
    Reset(input, Source::Descriptor);
    input.observer = std::move(observer);
    input.lastKeyAt = std::chrono::steady_clock::now();
    input.fd = inputFd;
    input.endOfInput = inputFd < 0;
    input.protocol = protocol;
    if (protocol == telnet::LineProtocol::Telnet) input.telnetReplies = input.telnetFilter.Offer();
    if (protocol != telnet::LineProtocol::Plain)
        input.pace.emplace(CallerInputPace, std::chrono::steady_clock::now());
}

void AttachScript(std::deque<Key> keys, KeyWaitObserver observer) {
    Input& input = State();
    Reset(input, Source::Script);
    input.observer = std::move(observer);
    input.script = std::move(keys);
}

void SendOwedTelnetCommands() { SendTelnetReplies(State()); }

TelnetRoundTrip MeasuredRoundTrip() {
    const Input& input = State();
    TelnetRoundTrip trip;
    trip.offered = input.offerSentAt.has_value();
    if (input.offerSentAt && input.offerAnsweredAt)
        trip.measured = std::chrono::duration_cast<std::chrono::milliseconds>(
            *input.offerAnsweredAt - *input.offerSentAt);
    return trip;
}

std::optional<CursorReport> AwaitCursorReport(
    const std::function<std::chrono::milliseconds()>& allowedWait) {
    using Clock = std::chrono::steady_clock;
    Input& input = State();
    if (input.source != Source::Descriptor) return std::nullopt;
    SendTelnetReplies(input);
    const Clock::time_point start = Clock::now();
    for (;;) {
        if (auto report = input.decoder.TakeCursorReport()) return report;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            start + allowedWait() - Clock::now());
        if (input.endOfInput || left.count() <= 0 ||
            !AwaitInput(input, static_cast<int>(left.count()))) {
            input.decoder.ExpectLateCursorReport();
            return std::nullopt;
        }
    }
}

void SetEscapeDelay(int milliseconds) { escapeDelayMilliseconds.store(milliseconds); }

void SetKeyCharset(KeyCharset charset) { State().decoder.SetCharset(charset); }

void SetKeyWaitWatch(KeyWaitWatch watch) { State().watch = std::move(watch); }

void SetLineOutput(LineOutput output) { State().output = output; }

std::chrono::steady_clock::time_point LastKeyTime() { return State().lastKeyAt; }

namespace {

KeyRead ReadKeyNow(Input& input) {
    if (const auto service = signalService.load()) service();
    if (input.hungUp || hang_up::Requested()) {
        return HungUp(input);
    }
    switch (input.source) {
        case Source::Descriptor:
            return PollDescriptor(input);
        case Source::Script:
            return PopScript(input);
        case Source::None:
            break;
    }
    return HungUp(input);
}

// What was drawn while the wait went on (a redraw after a resize, the watch's notice) goes out.
void Refresh(const Input& input) {
    if (input.output.refresh) input.output.refresh();
}

// How long the wait may sleep before the watch is due (-1: for ever); fires the watch first
// when it is due already, as often as it stays due.
int SleepBeforeWatch(Input& input) {
    using Clock = std::chrono::steady_clock;
    if (!input.watch.due || !input.watch.fire) return -1;
    const std::optional<Clock::time_point> due = input.watch.due();
    if (!due) return -1;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*due - Clock::now()).count();
    if (left > 0) return static_cast<int>(std::min<long long>(left, 24LL * 3600 * 1000));
    input.watch.fire();
    Refresh(input);
    return 0;
}

}  // namespace

KeyRead PollKey() {
    Input& input = State();
    KeyRead read = ReadKeyNow(input);
    if (read.status == KeyStatus::Key) input.lastKeyAt = std::chrono::steady_clock::now();
    return read;
}

// A typed-ahead ESC at the end of what was read gets its ESC delay here, once, so that the
// queue can hand it out as ESC when its turn comes.
void ReadWaitingInput() {
    Input& input = State();
    if (input.source != Source::Descriptor || input.endOfInput) return;
    AwaitInput(input, 0);
    if (input.decoder.EndsInPrefix())
        input.queueEndsIdle = AwaitRestOfSequence(input, &KeyDecoder::EndsInPrefix);
}

KeyRead ReadAndPollKey() {
    Input& input = State();
    if (input.source != Source::Descriptor) return PollKey();
    ReadWaitingInput();
    if (const auto service = signalService.load()) service();
    if (input.hungUp || hang_up::Requested()) return HungUp(input);
    // What is queued now is all the line held, and a held-back ESC at its end has had its delay.
    if (auto key = input.decoder.Next(input.queueEndsIdle || input.endOfInput)) {
        input.lastKeyAt = std::chrono::steady_clock::now();
        return {KeyStatus::Key, std::move(*key)};
    }
    if (input.endOfInput) return HungUp(input);
    return {};
}

bool LineReadDue(std::chrono::steady_clock::duration interval,
                 std::chrono::steady_clock::time_point& lineReadAt) {
    if (State().source != Source::Descriptor) return true;
    const auto now = std::chrono::steady_clock::now();
    if (now - lineReadAt < interval) return false;
    lineReadAt = now;
    return true;
}

KeyRead QueuedKey() {
    Input& input = State();
    if (input.hungUp || hang_up::Requested(std::memory_order_relaxed)) return HungUp(input);
    if (input.source != Source::Descriptor || input.decoder.Empty()) {
        detail::keyMayBeQueued.store(false, std::memory_order_relaxed);
        return {};
    }
    if (auto key = input.decoder.Next(input.queueEndsIdle)) {
        input.lastKeyAt = std::chrono::steady_clock::now();
        return {KeyStatus::Key, std::move(*key)};
    }
    return {};
}

KeyRead WaitKey() {
    Input& input = State();
    if (input.observer) {
        input.observer();
    }
    SendTelnetReplies(input);
    for (;;) {
        KeyRead read = PollKey();
        if (read.status == KeyStatus::Key && input.watch.keyCame) input.watch.keyCame();
        if (read.status != KeyStatus::Nothing) {
            return read;
        }
        const int sleep = SleepBeforeWatch(input);
        if (sleep != 0) AwaitInput(input, sleep);
        Refresh(input);  // a resize during the wait redraws at once
    }
}

KeyRead WaitKeyFor(std::chrono::milliseconds limit) {
    using Clock = std::chrono::steady_clock;
    Input& input = State();
    SendTelnetReplies(input);
    const Clock::time_point deadline = Clock::now() + limit;
    for (;;) {
        const KeyRead read = PollKey();
        if (read.status != KeyStatus::Nothing) return read;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return read;
        AwaitInput(input, static_cast<int>(left.count()));
        Refresh(input);
    }
}

void SetSignalService(void (*service)()) { signalService.store(service); }

void WakeKeyWait() { keyWakePipe.Wake(); }

void RequestHangUp() {
    hang_up::Request();
    detail::keyMayBeQueued.store(true, std::memory_order_relaxed);
    WakeKeyWait();
}

bool HangUpRequested() { return hang_up::Requested(); }

bool LineGone() { return State().hungUp || hang_up::Requested(); }

}  // namespace platform::keyboard
