// kestrova-web's server on Boost.Beast and Boost.Asio, on one thread: connections read one
// bounded request at a time; a WebSocket on /call becomes a call with a door of its own, whose
// socket pair is relayed both ways one buffer at a time, so a slow side only slows its call.
#include "web/web_server.h"

// clang-format off
#include <utility>  // before Asio, which uses std::exchange
// clang-format on

#include <algorithm>
#include <array>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <cerrno>
#include <chrono>
#include <functional>
#include <iostream>
#include <map>
#include <memory>

#include "platform/system/child_process.h"
#include "platform/system/descriptors.h"
#include "platform/system/input_pace.h"
#include "platform/system/log_file.h"
#include "platform/system/resource_limits.h"
#include "platform/system/run_directory.h"
#include "web/address_group.h"
#include "web/call_back_token.h"
#include "web/call_phase.h"
#include "web/call_places.h"
#include "web/connection_places.h"
#include "web/forwarded_for.h"
#include "web/refusal_counts.h"
#include "web/request_waits.h"
#include "web/web_call.h"
#include "web/web_origin.h"

namespace web {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
namespace child = platform::child_process;

// The WebSocket's opening handshake, and a line silent this long (pings unanswered) is dead.
constexpr auto HandshakeWait = std::chrono::seconds(10);
constexpr auto SilentLineWait = std::chrono::seconds(60);
// A refused call, or a connection answered with "Connection: close", gets this long after the
// answer to close its side (and to send what it still had) before the server closes it.
constexpr auto ClosingGrace = std::chrono::seconds(1);
constexpr std::size_t LargestDiscardedInput = 64 * 1024;
// From the hang-up signal to the kill of a door that did not end by itself.
constexpr auto HangUpGrace = std::chrono::milliseconds(700);
// On SIGTERM, how long the calls get to end before the server stops anyway.
constexpr auto StopGrace = std::chrono::seconds(3);
constexpr std::size_t LargestRequestHeader = 8 * 1024;
// The page sends keys and pastes of at most a few hundred bytes; anything larger ends the call.
constexpr std::size_t LargestCallerMessage = 1024;
constexpr std::size_t DoorReadSize = 8 * 1024;
// When accept fails for want of descriptors or memory, the server stops accepting this long.
constexpr auto AcceptBackOff = std::chrono::milliseconds(250);
constexpr std::string_view CallPath = "/call";
// Where a caller calls back after a dropped line; the first message is the call's token
// (call_back_token.h).
constexpr std::string_view CallBackPath = "/call/resume";
// Where the server's call directories go, and each call's own in it.
constexpr std::string_view RunDirectoryPrefix = "kestrova-web";
constexpr std::string_view CallDirectoryPrefix = "call";

constexpr std::string_view ContentSecurityPolicy =
    "default-src 'none'; script-src 'self'; style-src 'self' 'unsafe-inline'; font-src 'self'; "
    "connect-src 'self'; img-src 'self'; base-uri 'none'; form-action 'none'; "
    "frame-ancestors 'none'";

constexpr std::string_view BusyPage =
    "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
    "<title>Kestrova: all lines are busy</title></head><body>\n"
    "<h1>All lines are busy</h1>\n"
    "<p>Every line of this Kestrova board is taken just now. Please call again in a few "
    "minutes: reload this page to try.</p>\n</body></html>\n";

constexpr std::string_view AddressBusyPage =
    "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
    "<title>Kestrova: too many calls from your address</title></head><body>\n"
    "<h1>Too many calls from your address</h1>\n"
    "<p>Your address has as many calls open as this board allows. Hang up one of them "
    "(close its tab), then reload this page.</p>\n</body></html>\n";

// Why a call is refused: in the log, and in words for the caller.
struct RefusalWords {
    std::string_view logged;
    std::string_view caller;
};
constexpr RefusalWords WordsOf(CallRefusal refusal) {
    switch (refusal) {
        case CallRefusal::LinesBusy:
            return {"All lines are busy. Please call again in a few minutes.",
                    "All lines are busy. Please call again in a few minutes."};
        case CallRefusal::AddressFull:
            return {"Too many calls from your address.",
                    "Too many calls from your network at the moment; try again in a minute."};
        case CallRefusal::None:
            break;
    }
    return {};
}
// What a caller is told whose door the system had no room for.
constexpr std::string_view NoRoomReason = WordsOf(CallRefusal::LinesBusy).caller;
constexpr std::string_view CallEndedReason = "The call has ended.";
constexpr std::string_view DoorFailedReason = "The door could not be started.";
constexpr std::string_view ServerStoppedReason = "The board is closing. Please call again later.";

// What the caller is told when the door ends: its reason and its close code together, so the
// code never has to be read back from the words.
struct DoorEndClose {
    std::string_view reason;
    websocket::close_code code;
};
constexpr DoorEndClose CallEndedClose{CallEndedReason, websocket::close_code::normal};
constexpr DoorEndClose NoRoomClose{NoRoomReason, websocket::close_code::try_again_later};

// Why a connection is refused, in the log.
constexpr std::string_view LoggedAs(ConnectionRefusal refusal) {
    switch (refusal) {
        case ConnectionRefusal::AllTaken:
            return "connection refused: all connections are taken";
        case ConnectionRefusal::AddressFull:
            return "connection refused: too many connections from this address";
        case ConnectionRefusal::None:
            break;
    }
    return {};
}
// accept() errors that mean the server is out of descriptors or memory for now.
constexpr std::array<int, 4> ResourceShortages{EMFILE, ENFILE, ENOBUFS, ENOMEM};

beast::string_view Text(std::string_view text) { return {text.data(), text.size()}; }
std::string_view View(beast::string_view text) { return {text.data(), text.size()}; }

long long UnixNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

template <class Message>
void AddSafetyHeaders(Message& message) {
    message.set(http::field::server, "kestrova-web");
    message.set("Content-Security-Policy", Text(ContentSecurityPolicy));
    message.set("X-Content-Type-Options", "nosniff");
    message.set("Referrer-Policy", "no-referrer");
    message.set("Cross-Origin-Opener-Policy", "same-origin");
}

// The refusals of one kind from one address group, as one line per interval (RefusalCounts),
// written when each interval ends.
class RefusalLog {
  public:
    using Writer = std::function<void(std::string_view address, std::string_view text)>;
    RefusalLog(asio::io_context& io, Writer write) : timer_(io), write_(std::move(write)) {}

    void Refused(const std::string& group, const std::string& address, std::string_view kind) {
        const std::optional<RefusalLine> line = counts_.Refused(group, address, kind, Clock::now());
        if (!line) return;
        write_(line->address, line->text);
        if (counts_.open() == 1) Tick();
    }

    // The counts of every open interval, now (the server is stopping).
    void Flush() {
        timer_.cancel();
        Write(counts_.CloseAll(Clock::now()));
    }

  private:
    using Clock = RefusalCounts::Clock;

    void Write(const std::vector<RefusalLine>& lines) {
        for (const RefusalLine& line : lines) write_(line.address, line.text);
    }

    // Closes the intervals whose time is up, then waits for the next to end.
    void Tick() {
        Write(counts_.CloseEnded(Clock::now()));
        const std::optional<Clock::time_point> next = counts_.NextEnd();
        if (!next) return;
        timer_.expires_at(*next);
        timer_.async_wait([this](beast::error_code error) {
            if (!error) Tick();
        });
    }

    asio::steady_timer timer_;
    Writer write_;
    RefusalCounts counts_{RefusalLogInterval, RefusalIntervalsHeld};
};

IpAddress AddressBytes(const asio::ip::address& address) {
    if (address.is_v4())
        return asio::ip::make_address_v6(asio::ip::v4_mapped, address.to_v4()).to_bytes();
    return address.to_v6().to_bytes();
}

class Call;

// Everything the server knows at one time: its settings and page, the open connections and
// calls by address, the calls by their door's process.
struct ServerState {
    ServerState(const WebSettings& s, const PageFiles& p, std::string runDirectory)
        : settings(s), page(p), callDirectories(std::move(runDirectory)) {}
    const WebSettings& settings;
    const PageFiles& page;
    const std::string callDirectories;   // every call's private directory is made in it
    std::vector<Origin> allowedOrigins;  // read once the port is known
    ConnectionPlaces connections{ConnectionLimitsFor(settings.maxCallers, settings.maxPerAddress)};
    CallPlaces calls{settings.maxCallers, settings.maxPerAddress};
    long long callsMade = 0;
    // The calls a caller may call back, by the first digits of their tokens.
    std::map<std::string, std::weak_ptr<Call>, std::less<>> callsByToken;
    bool stopping = false;
    // Declared after what the connections and calls count in, so that it goes first: the
    // handlers it still holds end their connections while the counts are there.
    asio::io_context io;
    std::map<int, std::shared_ptr<Call>> callsByDoor;  // goes before the io_context its calls use
    RefusalLog refusals{
        io, [this](std::string_view address, std::string_view text) { Log(address, text); }};

    // Whatever of `text` came from a caller is escaped already (QuotedForLog).
    void Log(std::string_view address, std::string_view text) {
        const std::string line = LogLine(UnixNow(), address, text);
        platform::log_file::WriteLine(std::string_view(line).substr(0, line.size() - 1));
    }
};

// Holds one call's place, overall and for its address group.
class CallSlot {
  public:
    CallSlot(ServerState& state, std::string group) : state_(state), group_(std::move(group)) {
        state_.calls.Take(group_);
    }
    ~CallSlot() { state_.calls.Give(group_); }
    CallSlot(const CallSlot&) = delete;
    CallSlot& operator=(const CallSlot&) = delete;

  private:
    ServerState& state_;
    std::string group_;
};

// Why a call from that address group cannot be taken now, if it cannot.
CallRefusal CallRefusalFor(const ServerState& state, const std::string& group) {
    return state.calls.RefusalFor(group);
}

// The caller's end of a call: one WebSocket, with its connection's place. A call that lives
// through a dropped line has one after another.
struct CallerLine {
    CallerLine(beast::tcp_stream&& stream, ConnectionSlot&& connection, std::string from)
        : ws(std::move(stream)), slot(std::move(connection)), address(std::move(from)) {
        slot.Hold();  // a call holds its place in its address group, refused or not
    }
    websocket::stream<beast::tcp_stream> ws;
    ConnectionSlot slot;
    std::string address;
    beast::flat_buffer fromCaller;
    std::string sent;  // a text message on its way (the call-back token)
};

// The options of a caller's WebSocket: bounded handshake, pings on a silent line, small
// messages, door output as binary.
void SetCallerOptions(websocket::stream<beast::tcp_stream>& ws) {
    beast::get_lowest_layer(ws).expires_never();
    ws.set_option(websocket::stream_base::timeout{HandshakeWait, SilentLineWait, true});
    ws.set_option(websocket::stream_base::decorator(
        [](websocket::response_type& response) { AddSafetyHeaders(response); }));
    ws.read_message_max(LargestCallerMessage);
    ws.binary(true);
}

void CloseSocket(CallerLine& line) {
    beast::error_code ignored;
    beast::get_lowest_layer(line.ws).socket().shutdown(tcp::socket::shutdown_both, ignored);
    beast::get_lowest_layer(line.ws).socket().close(ignored);
    line.slot.Free();
}

// What the log calls a caller's line that went without a close frame.
std::string DropOf(beast::error_code error) {
    if (error == asio::error::eof || error == http::error::end_of_stream ||
        error == asio::error::connection_reset || error == asio::error::not_connected ||
        error == asio::error::broken_pipe)
        return "caller hung up (line dropped)";
    return "line lost (" + error.message() + ")";
}

// One call: the caller's WebSocket and the door's socket pair, relayed both ways. With
// --resume-minutes, a dropped line leaves the door running that long for the caller to call
// back with the call's token (sent to the page as text, a new one at each return): the door is
// then asked to draw its whole screen anew, so the caller sees it exactly as it is.
class Call : public std::enable_shared_from_this<Call> {
  public:
    // `forwarding` is what the start line says of the proxy it came through, if any.
    Call(ServerState& state, std::shared_ptr<CallerLine> line, std::string forwarding)
        : state_(state),
          line_(std::move(line)),
          door_(state.io),
          killTimer_(state.io),
          resumeTimer_(state.io),
          address_(line_->address),
          group_(line_->slot.group()),
          forwarding_(std::move(forwarding)),
          number_(++state.callsMade) {}

    ~Call() {
        ForgetToken();
        child::RemovePrivateDirectory(directory_);
    }

    // The limits are looked at when the handshake is done, just before the door would start,
    // so calls whose handshakes overlap cannot pass them together.
    void Accept(http::request<http::empty_body> request) {
        SetCallerOptions(line_->ws);
        line_->ws.async_accept(request, [self = shared_from_this()](beast::error_code error) {
            if (error)
                return self->state_.refusals.Refused(self->group_, self->address_,
                                                     "handshake failed: " + error.message());
            const CallRefusal refusal = CallRefusalFor(self->state_, self->group_);
            if (refusal != CallRefusal::None) return self->Refuse(refusal);
            self->StartDoor();
        });
    }

    bool HasToken(std::string_view token) const {
        return !token_.empty() && SameToken(token, token_);
    }

    // The caller calls back on `line` with this call's token: true when the call takes it (a
    // line the server still holds is then dropped as stale).
    bool TakeBack(const std::shared_ptr<CallerLine>& line) {
        if (phase_ != CallPhase::Connected && phase_ != CallPhase::LineDown) return false;
        if (line_ != nullptr) DropLine("line replaced by a call back");
        MoveTo(CallPhase::CallingBack);
        SendToken(line, [self = shared_from_this(), line](bool sent) {
            const bool callingBack = self->phase_ == CallPhase::CallingBack;
            if (!sent) {  // still down: the old token still holds
                if (callingBack) self->MoveTo(CallPhase::LineDown);
                return CloseSocket(*line);
            }
            self->resumeTimer_.cancel();
            self->line_ = line;
            // The door ended, or was hung up, while the token went out: the caller hears so.
            if (!callingBack) return self->CloseAtDoorEnd();
            self->MoveTo(CallPhase::Connected);
            const long long seconds = UnixNow() - self->downSince_;
            self->state_.Log(line->address, "call " + std::to_string(self->number_) +
                                                " taken back after " + std::to_string(seconds) +
                                                " s down");
            child::SignalChild(self->pid_, child::ChildSignal::Redraw);
            self->ReadCaller(line);
        });
        return true;
    }

    // The door has ended (reaped): its line is free for the next call at once. Its last output
    // is still relayed: the end of its line closes the WebSocket, or a moment later the line is
    // closed here (something it started may hold it).
    void DoorEnded(const child::EndedChild& ended) {
        const bool moved = MoveTo(CallPhase::Ended);
        slot_.reset();
        resumeTimer_.cancel();
        ForgetToken();
        if (ending_.empty()) ending_ = "door ended";
        if (moved) LogEnd(DoorEndText(ended.exitStatus, ended.signal));
        if (ended.signal == 0 && ended.exitStatus == DoorNoRoomStatus) doorEnd_ = NoRoomClose;
        if (doorLineClosed_) {
            killTimer_.cancel();
            return CloseAtDoorEnd();
        }
        killTimer_.expires_after(HangUpGrace);
        killTimer_.async_wait([self = shared_from_this()](beast::error_code error) {
            if (error) return;
            self->CloseDoorLine();
            self->CloseAtDoorEnd();
        });
    }

    void HangUp(std::string_view why) {
        if (ending_.empty()) ending_ = why;
        HangUpDoor();
    }

    // The server is stopping: the door is hung up and the caller told why.
    void Stop() {
        HangUp("server stopped");
        CloseCaller(ServerStoppedReason, websocket::close_code::going_away);
    }

  private:
    // The caller is told why in a close frame, and has a moment to answer it: a refused call
    // must not hold its connection.
    void Refuse(CallRefusal refusal) {
        const RefusalWords words = WordsOf(refusal);
        state_.refusals.Refused(group_, address_, "call refused: " + std::string(words.logged));
        MoveTo(CallPhase::Ended);  // no door to wait for
        line_->ws.set_option(websocket::stream_base::timeout{ClosingGrace, SilentLineWait, false});
        CloseCaller(words.caller, websocket::close_code::try_again_later);
    }

    void StartDoor() {
        slot_.emplace(state_, group_);
        platform::MaybeProblem problem;
        directory_ =
            child::MakePrivateDirectory(CallDirectoryPrefix, problem, state_.callDirectories);
        const std::string doorFile = directory_ + "/" + std::string(DoorFileName);
        if (directory_.empty() || !child::WriteNewFile(doorFile, DoorFileText(state_.settings)))
            return FailDoor(
                problem.value_or(platform::Failure("cannot write the door file " + doorFile)));
        const child::StartedChild started = child::StartOnSocketPair(
            {DoorArguments(state_.settings, doorFile), DoorEnvironment(), directory_});
        if (started.pid < 0) return FailDoor(*started.problem);
        pid_ = started.pid;
        door_.assign(started.lineFd);
        MoveTo(CallPhase::Connected);
        state_.callsByDoor.emplace(pid_, shared_from_this());
        state_.Log(address_, "call " + std::to_string(number_) + " started (door " +
                                 std::to_string(pid_) + ")" + forwarding_);
        ReadCaller(line_);
        if (state_.settings.resumeMinutes == 0) return ReadDoor();
        // The token goes first; the door's output waits on its line meanwhile.
        SendToken(line_, [self = shared_from_this(), line = line_](bool sent) {
            if (!sent) return;  // the line is gone: ReadCaller has seen it
            self->ReadDoor();
        });
    }

    // A door that could not be started for want of tasks, descriptors or memory (a Busy
    // problem) is a busy line to the caller; anything else is a fault of the server's.
    void FailDoor(const platform::Problem& problem) {
        state_.Log(address_, "call " + std::to_string(number_) + " failed: " + problem.text);
        MoveTo(CallPhase::Ended);
        if (problem.kind == platform::ProblemKind::Busy)
            return CloseCaller(NoRoomReason, websocket::close_code::try_again_later);
        CloseCaller(DoorFailedReason, websocket::close_code::internal_error);
    }

    void CloseAtDoorEnd() { CloseCaller(doorEnd_.reason, doorEnd_.code); }

    // A new token to `line`, as a text message the page keeps: {"token":"…","minutes":N}. It
    // takes the place of the old one once it has gone out; `then` hears whether it did.
    void SendToken(const std::shared_ptr<CallerLine>& line, std::function<void(bool)> then) {
        std::optional<std::string> token = NewCallBackToken();
        if (!token) {
            state_.Log(address_, "call " + std::to_string(number_) +
                                     " has no call-back token: the system gave no random bytes");
            return then(true);
        }
        line->sent = "{\"token\":\"" + *token +
                     "\",\"minutes\":" + std::to_string(state_.settings.resumeMinutes) + "}";
        line->ws.text(true);
        line->ws.async_write(asio::buffer(line->sent),
                             [self = shared_from_this(), line, token = std::move(*token),
                              then = std::move(then)](beast::error_code error, std::size_t) {
                                 line->ws.binary(true);
                                 if (!error && self->phase_ != CallPhase::Ended)
                                     self->KeepToken(token);
                                 then(!error);
                             });
    }

    void KeepToken(const std::string& token) {
        ForgetToken();
        token_ = token;
        state_.callsByToken[std::string(CallBackId(token_))] = weak_from_this();
    }

    void ForgetToken() {
        if (token_.empty()) return;
        state_.callsByToken.erase(std::string(CallBackId(token_)));
        token_.clear();
    }

    // The door's output goes to the caller's line; while the line is down it is dropped (the
    // door draws its whole screen anew when the caller is back).
    void ReadDoor() {
        door_.async_read_some(asio::buffer(fromDoor_), [self = shared_from_this()](
                                                           beast::error_code error, std::size_t n) {
            if (error) return self->DoorLineClosed();
            const std::shared_ptr<CallerLine> line = self->line_;
            if (line == nullptr) return self->ReadDoor();
            line->ws.async_write(asio::buffer(self->fromDoor_.data(), n),
                                 [self, line](beast::error_code error, std::size_t) {
                                     if (error) self->CallerGone(line, error);
                                     // A door hung up has its line closed here already.
                                     if (self->door_.is_open()) self->ReadDoor();
                                 });
        });
    }

    void ReadCaller(const std::shared_ptr<CallerLine>& line) {
        line->ws.async_read(line->fromCaller, [self = shared_from_this(), line](
                                                  beast::error_code error, std::size_t) {
            if (error) return self->CallerGone(line, error);
            if (line != self->line_ || !self->door_.is_open()) return;
            self->inputPace_.Took(line->fromCaller.size(), std::chrono::steady_clock::now());
            asio::async_write(self->door_, line->fromCaller.data(),
                              [self, line](beast::error_code error, std::size_t n) {
                                  line->fromCaller.consume(n);
                                  if (error) return;  // the door's side is gone: it ends the call
                                  self->ReadCallerAtPace(line);
                              });
        });
    }

    // The next message is read once the caller's input pace allows it: a flood waits in the
    // caller's socket, held back by TCP, and costs nothing meanwhile.
    void ReadCallerAtPace(const std::shared_ptr<CallerLine>& line) {
        const auto wait = inputPace_.WaitBeforeReading(std::chrono::steady_clock::now());
        if (wait.count() == 0) return ReadCaller(line);
        paceTimer_.expires_after(wait);
        paceTimer_.async_wait([self = shared_from_this(), line](beast::error_code error) {
            if (!error && !self->closeSent_ && line == self->line_ && self->door_.is_open())
                self->ReadCaller(line);
        });
    }

    // The door closed its line (it is ending, or it has ended). The caller is told once the
    // door has ended, when a call made again at once finds its line free.
    void DoorLineClosed() {
        if (ending_.empty()) ending_ = "door ended";
        doorLineClosed_ = true;
        resumeTimer_.cancel();
        if (phase_ == CallPhase::HungUp || phase_ == CallPhase::Ended) return CloseAtDoorEnd();
        MoveTo(CallPhase::DoorClosing);
        killTimer_.expires_after(HangUpGrace);
        killTimer_.async_wait([self = shared_from_this()](beast::error_code error) {
            if (!error && self->phase_ != CallPhase::Ended) self->HangUpDoor();
        });
    }

    // The caller's line ended. A line already replaced is nothing to the call; a close frame
    // or a message too big is the caller's own end; a drop leaves the door running for the
    // caller to call back, when the call has a token and the door is still there.
    void CallerGone(const std::shared_ptr<CallerLine>& line, beast::error_code error) {
        if (line != line_) return;
        if (error == websocket::error::closed)
            return HangUp(closeSent_ ? "door ended" : "caller hung up");
        if (error == websocket::error::message_too_big) {
            HangUp("refused: message too big");
            state_.Log(address_, "call " + std::to_string(number_) + " refused a message over " +
                                     std::to_string(LargestCallerMessage) + " bytes");
            return;
        }
        if (error == asio::error::operation_aborted) return HangUp("caller hung up");
        const std::string drop = DropOf(error);
        if (token_.empty() || phase_ != CallPhase::Connected) return HangUp(drop);
        DropLine(drop);
    }

    // The caller's line is dropped; the door runs on for --resume-minutes, then is hung up as
    // for a caller who hung up.
    void DropLine(const std::string& why) {
        CloseSocket(*line_);
        line_.reset();
        MoveTo(CallPhase::LineDown);
        downSince_ = UnixNow();
        const int minutes = state_.settings.resumeMinutes;
        state_.Log(address_, "call " + std::to_string(number_) + " line down: " + why +
                                 "; waiting " + std::to_string(minutes) +
                                 " min for the caller to call back");
        resumeTimer_.expires_after(std::chrono::minutes(minutes));
        resumeTimer_.async_wait([self = shared_from_this(), why, minutes](beast::error_code error) {
            if (error || self->line_ != nullptr) return;
            self->HangUp(why + ", not called back within " + std::to_string(minutes) + " min");
        });
    }

    void HangUpDoor() {
        if (!MoveTo(CallPhase::HungUp)) return;  // hung up already, or ended
        resumeTimer_.cancel();
        ForgetToken();
        CloseDoorLine();
        child::SignalChild(pid_, child::ChildSignal::HangUp);
        killTimer_.expires_after(HangUpGrace);
        killTimer_.async_wait([self = shared_from_this()](beast::error_code error) {
            if (!error && self->phase_ != CallPhase::Ended)
                child::SignalChild(self->pid_, child::ChildSignal::Kill);
        });
    }

    void CloseDoorLine() {
        paceTimer_.cancel();
        if (!door_.is_open()) return;
        beast::error_code ignored;
        door_.close(ignored);
    }

    void CloseCaller(std::string_view reason,
                     websocket::close_code code = websocket::close_code::normal) {
        if (closeSent_ || line_ == nullptr || !line_->ws.is_open()) return;
        closeSent_ = true;
        ws().async_close(websocket::close_reason(code, Text(reason)),
                         [self = shared_from_this(), line = line_](beast::error_code) {
                             CloseSocket(*line);
                             self->HangUpDoor();
                         });
    }

    websocket::stream<beast::tcp_stream>& ws() { return line_->ws; }

    // Every move of the call's phase is made here; false, and no move, where the call cannot
    // go from where it stands to `to`.
    bool MoveTo(CallPhase to) {
        if (!CallMayMove(phase_, to)) return false;
        phase_ = to;
        return true;
    }

    void LogEnd(const std::string& doorEnd) {
        const long long seconds = UnixNow() - started_;
        state_.Log(address_, "call " + std::to_string(number_) + " ended: " + ending_ + ", " +
                                 doorEnd + ", after " + std::to_string(seconds) + " s");
    }

    ServerState& state_;
    std::shared_ptr<CallerLine> line_;  // none while the line is down
    asio::posix::stream_descriptor door_;
    asio::steady_timer killTimer_;
    asio::steady_timer resumeTimer_;
    asio::steady_timer paceTimer_{state_.io};
    platform::InputPace inputPace_{platform::CallerInputPace, std::chrono::steady_clock::now()};
    std::string address_;  // the caller's when the call began: the one of its log lines
    std::string group_;    // and its address group, whose calls it counts in
    std::string forwarding_;
    long long number_;
    long long started_ = UnixNow();
    long long downSince_ = 0;
    std::optional<CallSlot> slot_;
    std::string directory_;
    int pid_ = -1;
    std::array<char, DoorReadSize> fromDoor_{};
    std::string token_;   // the call-back token in force; empty: none (yet, or any more)
    std::string ending_;  // why the call ended, for its last log line: the first reason given
    DoorEndClose doorEnd_ = CallEndedClose;  // what the caller is told at the door's end
    CallPhase phase_ = CallPhase::Starting;
    // Beside the phase, two facts about the two lines: the caller has been sent its close
    // frame (in any phase from DoorClosing on); the door's side of its line was seen to close
    // (it was in DoorClosing, or it closed while hung up: its end is told the caller at once).
    bool closeSent_ = false;
    bool doorLineClosed_ = false;
};

// A caller calling back: a WebSocket on CallBackPath whose first message is a call's token.
// An unknown token, or one whose call cannot take the line now, is answered with a close
// frame; the token itself is never logged.
class CallBack : public std::enable_shared_from_this<CallBack> {
  public:
    CallBack(ServerState& state, std::shared_ptr<CallerLine> line)
        : state_(state), line_(std::move(line)), tokenTimer_(state.io) {}

    void Accept(http::request<http::empty_body> request) {
        SetCallerOptions(line_->ws);
        line_->ws.async_accept(request, [self = shared_from_this()](beast::error_code error) {
            if (error)
                return self->state_.refusals.Refused(self->line_->slot.group(),
                                                     self->line_->address,
                                                     "handshake failed: " + error.message());
            self->ReadToken();
        });
    }

  private:
    void ReadToken() {
        tokenTimer_.expires_after(HandshakeWait);
        tokenTimer_.async_wait([self = shared_from_this()](beast::error_code error) {
            if (!error) CloseSocket(*self->line_);
        });
        line_->ws.async_read(
            line_->fromCaller, [self = shared_from_this()](beast::error_code error, std::size_t) {
                self->tokenTimer_.cancel();
                if (error) return CloseSocket(*self->line_);
                const std::string token = beast::buffers_to_string(self->line_->fromCaller.data());
                self->line_->fromCaller.clear();
                const std::shared_ptr<Call> call = self->FindCall(token);
                if (call != nullptr && call->TakeBack(self->line_)) return;
                self->state_.refusals.Refused(self->line_->slot.group(), self->line_->address,
                                              "call back refused: no call of that token now");
                self->line_->ws.set_option(
                    websocket::stream_base::timeout{ClosingGrace, SilentLineWait, false});
                self->line_->ws.async_close(
                    websocket::close_reason(websocket::close_code::normal, Text(CallEndedReason)),
                    [self](beast::error_code) { CloseSocket(*self->line_); });
            });
    }

    std::shared_ptr<Call> FindCall(std::string_view token) const {
        const auto found = state_.callsByToken.find(CallBackId(token));
        if (found == state_.callsByToken.end()) return nullptr;
        std::shared_ptr<Call> call = found->second.lock();
        if (call == nullptr || !call->HasToken(token)) return nullptr;
        return call;
    }

    ServerState& state_;
    std::shared_ptr<CallerLine> line_;
    asio::steady_timer tokenTimer_;
};

// One HTTP connection: requests for the page's files, until it asks for a WebSocket on /call.
class Connection final : public std::enable_shared_from_this<Connection>, public IdleConnection {
  public:
    Connection(ServerState& state, tcp::socket&& socket, ConnectionSlot&& slot,
               const IpAddress& peer, std::string peerText)
        : state_(state),
          slot_(std::move(slot)),
          stream_(std::move(socket)),
          peer_(peer),
          peerText_(std::move(peerText)),
          address_(peerText_),
          promptTimer_(state.io) {}

    // A request's header, whole within its time; a request with a body is refused unread. A
    // first request holds no place in its address group for a moment; a connection kept alive
    // for the next holds one while it waits (and is the first to go when its group needs room).
    void ReadRequest() {
        parser_.emplace();
        parser_->header_limit(LargestRequestHeader);
        parser_->body_limit(0);
        const auto now = RequestWaits::Clock::now();
        waits_.Wait(now);
        stream_.expires_at(waits_.Deadline());
        if (waits_.At(now) == RequestStanding::Prompt) {
            WaitForPromptRequest();
        } else if (state_.connections.RoomToHold(slot_.group())) {
            slot_.HoldIdle(weak_from_this());
        } else {
            return Close();  // room for a kept-alive connection only while the group has it
        }
        http::async_read_header(stream_, buffer_, *parser_,
                                [self = shared_from_this()](beast::error_code error, std::size_t) {
                                    self->waits_.Came();
                                    self->promptTimer_.cancel();
                                    self->slot_.Release();
                                    if (error) return self->RefuseUnread(error);
                                    if (self->parser_->chunked() || !self->parser_->is_done())
                                        return self->RefuseUnread(http::error::body_limit);
                                    self->OnRequest(self->parser_->release());
                                });
    }

    // Its group needs room: the connection ends now, without a word, as a kept-alive
    // connection may at any time between requests.
    void CloseIdle() override {
        slot_.Free();
        Close();
    }

  private:
    // A connection slow to send its first request holds a place in its group from then on;
    // without room for it there, it is closed.
    void WaitForPromptRequest() {
        promptTimer_.expires_at(waits_.HoldsFrom());
        promptTimer_.async_wait([self = shared_from_this()](beast::error_code error) {
            if (error || self->waits_.requests() > 0) return;
            if (self->state_.connections.RoomToHold(self->slot_.group())) return self->slot_.Hold();
            self->state_.refusals.Refused(self->slot_.group(), self->address_,
                                          LoggedAs(ConnectionRefusal::AddressFull));
            self->Close();
        });
    }

    // Who sent this request: the connection's own address, or the caller a trusted proxy
    // names. The connection counts for that caller from here; false when the caller has all
    // the connections it may, and this one is closed.
    bool TakeCaller(const http::request<http::empty_body>& request) {
        std::vector<std::string_view> values;
        for (auto [field, end] = request.equal_range(Text(ForwardedForField)); field != end;
             ++field)
            values.push_back(View(field->value()));
        const CallerAddress caller = CallerOf(peer_, values, state_.settings.trustedProxies);
        address_ = caller.address == peer_ ? peerText_ : IpAddressText(caller.address);
        forwarding_ = ForwardingNote(caller.forwarding, values, peerText_);
        const std::string group = AddressGroup(caller.address);
        if (group != slot_.group() && !state_.connections.RoomToOpen(group)) {
            state_.refusals.Refused(group, address_, LoggedAs(ConnectionRefusal::AddressFull));
            Close();
            return false;
        }
        slot_.MoveTo(group);
        return true;
    }

    void OnRequest(http::request<http::empty_body> request) {
        if (!TakeCaller(request)) return;
        // A name this server is not configured for is a page of another site that reaches it
        // (DNS rebinding, say): nothing is served to it, page files included.
        const std::string_view host = View(request[http::field::host]);
        if (!HostAllowed(host, state_.allowedOrigins)) {
            if (websocket::is_upgrade(request))
                state_.Log(address_, "call refused: host " + QuotedForLog(host) + " not allowed");
            return Reply(request, http::status::misdirected_request, "text/plain; charset=utf-8",
                         "This server does not answer for that host name.\n", false);
        }
        if (websocket::is_upgrade(request)) return OnUpgrade(std::move(request));
        if (request.method() != http::verb::get && request.method() != http::verb::head)
            return Reply(request, http::status::method_not_allowed, "text/plain; charset=utf-8",
                         "Only GET and HEAD are served here.\n");
        const std::string_view target(request.target().data(), request.target().size());
        const PageFile* file = FindPageFile(state_.page, target);
        if (file == nullptr)
            return Reply(request, http::status::not_found, "text/plain; charset=utf-8",
                         "Not found.\n");
        if (target.substr(0, target.find('?')) == "/") {
            const CallRefusal refusal = CallRefusalFor(state_, slot_.group());
            if (refusal == CallRefusal::LinesBusy)
                return Reply(request, http::status::service_unavailable, "text/html; charset=utf-8",
                             BusyPage);
            if (refusal == CallRefusal::AddressFull)
                return Reply(request, http::status::too_many_requests, "text/html; charset=utf-8",
                             AddressBusyPage);
        }
        ServePageFile(request, *file, target);
    }

    // A page file in the encoding the browser takes; a 304 where its copy is this one.
    void ServePageFile(const http::request<http::empty_body>& request, const PageFile& file,
                       std::string_view target) {
        const PageAnswer answer =
            AnswerPageRequest(file, target, View(request[http::field::accept_encoding]),
                              View(request[http::field::if_none_match]));
        auto response = std::make_shared<http::response<http::span_body<const char>>>(
            answer.notModified ? http::status::not_modified : http::status::ok, request.version());
        AddSafetyHeaders(*response);
        response->set(http::field::content_type, Text(file.contentType));
        response->set(http::field::cache_control, Text(answer.cacheControl));
        response->set(http::field::etag, Text(answer.etag));
        response->set(http::field::vary, "Accept-Encoding");
        if (!answer.encoding.empty())
            response->set(http::field::content_encoding, Text(answer.encoding));
        response->body() = {answer.body.data(), answer.body.size()};
        if (!answer.notModified) response->prepare_payload();
        if (request.method() == http::verb::head) response->body() = {};
        Send(request, response, true);
    }

    void OnUpgrade(http::request<http::empty_body> request) {
        const std::string_view target(request.target().data(), request.target().size());
        const bool callBack = target == CallBackPath && state_.settings.resumeMinutes > 0;
        if (target != CallPath && !callBack)
            return Reply(request, http::status::not_found, "text/plain; charset=utf-8",
                         "Not found.\n", false);
        const std::string_view origin = View(request[http::field::origin]);
        if (!OriginAllowed(origin, state_.allowedOrigins)) {
            state_.Log(address_, "call refused: origin " + QuotedForLog(origin) + " not allowed");
            return Reply(request, http::status::forbidden, "text/plain; charset=utf-8",
                         "This page may not call here.\n", false);
        }
        auto line = std::make_shared<CallerLine>(std::move(stream_), std::move(slot_), address_);
        if (callBack)
            return std::make_shared<CallBack>(state_, std::move(line))->Accept(std::move(request));
        std::make_shared<Call>(state_, std::move(line), forwarding_)->Accept(std::move(request));
    }

    void Reply(const http::request<http::empty_body>& request, http::status status,
               std::string_view contentType, std::string_view body, bool keepAlive = true) {
        auto response = std::make_shared<http::response<http::span_body<const char>>>(
            status, request.version());
        AddSafetyHeaders(*response);
        response->set(http::field::content_type, Text(contentType));
        response->set(http::field::cache_control, "no-cache");
        if (status == http::status::service_unavailable)
            response->set(http::field::retry_after, "60");
        if (status == http::status::method_not_allowed)
            response->set(http::field::allow, "GET, HEAD");
        response->body() = {body.data(), body.size()};
        response->prepare_payload();
        if (request.method() == http::verb::head) response->body() = {};
        Send(request, response, keepAlive);
    }

    void Send(const http::request<http::empty_body>& request,
              const std::shared_ptr<http::response<http::span_body<const char>>>& response,
              bool keepAlive) {
        response->keep_alive(keepAlive && request.keep_alive() && waits_.MayKeepAlive());
        http::async_write(
            stream_, *response,
            [self = shared_from_this(), response](beast::error_code error, std::size_t) {
                if (error) return self->Close();
                if (!response->keep_alive()) return self->CloseAfterInput();
                self->ReadRequest();
            });
    }

    // A request that could not be read whole: answered with why, when it said enough to be
    // answered, then closed. Its body (or the rest of it) is never read.
    void RefuseUnread(beast::error_code error) {
        const http::status status = UnreadRequestStatus(error);
        if (status == http::status::unknown) return Close();
        http::request<http::empty_body> request{http::verb::get, "/", 11};
        request.keep_alive(false);
        Reply(request, status, "text/plain; charset=utf-8", UnreadRequestText(status), false);
    }

    static http::status UnreadRequestStatus(beast::error_code error) {
        if (error == http::error::body_limit) return http::status::payload_too_large;
        if (error == http::error::header_limit)
            return http::status::request_header_fields_too_large;
        if (error.category() == beast::error_code(http::error::end_of_stream).category() &&
            error != http::error::end_of_stream && error != http::error::partial_message)
            return http::status::bad_request;
        return http::status::unknown;  // the line is gone, or its time ran out
    }

    static std::string_view UnreadRequestText(http::status status) {
        if (status == http::status::payload_too_large)
            return "Requests with a body are not served here.\n";
        if (status == http::status::request_header_fields_too_large)
            return "The request's header is too large.\n";
        return "The request could not be understood.\n";
    }

    // The answer is sent: the server's side is closed, then the client's input read and
    // dropped for a moment, so that a client still sending reads the answer before the close.
    void CloseAfterInput() {
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        stream_.expires_after(ClosingGrace);
        DropInput();
    }

    void DropInput() {
        stream_.async_read_some(
            asio::buffer(dropped_),
            [self = shared_from_this()](beast::error_code error, std::size_t n) {
                self->droppedBytes_ += n;
                if (error || self->droppedBytes_ > LargestDiscardedInput) return self->Close();
                self->DropInput();
            });
    }

    void Close() {
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
        stream_.close();
    }

    ServerState& state_;
    ConnectionSlot slot_;
    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::empty_body>> parser_;
    const IpAddress peer_;
    const std::string peerText_;
    std::string address_;     // the caller of the request in hand
    std::string forwarding_;  // and what its call's start line says of the proxy, if any
    RequestWaits waits_;
    std::array<char, 4096> dropped_{};
    std::size_t droppedBytes_ = 0;
    asio::steady_timer promptTimer_;
};

bool IsResourceShortage(beast::error_code error) {
    return error.category() == asio::error::get_system_category() &&
           std::find(ResourceShortages.begin(), ResourceShortages.end(), error.value()) !=
               ResourceShortages.end();
}

// A new connection is counted from here; one past the limits is closed at once.
void TakeConnection(ServerState& state, tcp::socket socket) {
    beast::error_code error;
    const tcp::endpoint peer = socket.remote_endpoint(error);
    if (error) return;  // gone already
    const std::string address = peer.address().to_string();
    const IpAddress bytes = AddressBytes(peer.address());
    std::string group = AddressGroup(bytes);
    const ConnectionRefusal refusal =
        state.connections.RefusalFor(group, IsTrustedProxy(bytes, state.settings.trustedProxies));
    if (refusal != ConnectionRefusal::None) {
        state.refusals.Refused(group, address, LoggedAs(refusal));
        socket.close(error);
        return;
    }
    ConnectionSlot slot(state.connections, std::move(group));
    // As on the door's own lines: a caller whose link died is let go within about a minute.
    platform::descriptors::KeepAlive(socket.native_handle());
    std::make_shared<Connection>(state, std::move(socket), std::move(slot), bytes, address)
        ->ReadRequest();
}

// Out of descriptors or memory, the server stops accepting for a moment instead of trying
// again at once: the connections it holds end and give theirs back meanwhile.
void Accept(ServerState& state, tcp::acceptor& acceptor, asio::steady_timer& backOff) {
    acceptor.async_accept(
        [&state, &acceptor, &backOff](beast::error_code error, tcp::socket socket) {
            if (state.stopping || error == asio::error::operation_aborted) return;
            if (IsResourceShortage(error)) {
                state.refusals.Refused("-", "-", "cannot accept connections: " + error.message());
                backOff.expires_after(AcceptBackOff);
                backOff.async_wait([&state, &acceptor, &backOff](beast::error_code error) {
                    if (!error && !state.stopping) Accept(state, acceptor, backOff);
                });
                return;
            }
            if (!error) TakeConnection(state, std::move(socket));
            Accept(state, acceptor, backOff);
        });
}

void CollectDoors(ServerState& state, asio::signal_set& childSignals) {
    childSignals.async_wait([&state, &childSignals](beast::error_code error, int) {
        if (error) return;
        for (const child::EndedChild& ended : child::CollectEndedChildren()) {
            const auto found = state.callsByDoor.find(ended.pid);
            if (found == state.callsByDoor.end()) continue;
            const std::shared_ptr<Call> call = found->second;
            state.callsByDoor.erase(found);
            call->DoorEnded(ended);
        }
        if (state.stopping && state.callsByDoor.empty()) return state.io.stop();
        CollectDoors(state, childSignals);
    });
}

// The configured origins, or the listen address's own once its port is known.
std::vector<Origin> AllowedOrigins(const WebSettings& settings, const tcp::endpoint& bound) {
    std::vector<std::string> texts = settings.allowedOrigins;
    if (texts.empty()) texts = OwnOrigins(bound.address().to_string(), bound.port());
    std::vector<Origin> origins;
    for (const std::string& text : texts)
        if (const std::optional<Origin> origin = ReadOrigin(text)) origins.push_back(*origin);
    return origins;
}

// The server's own limits against what --max-callers calls need; a warning for each short one.
void WarnOfShortLimits(ServerState& state) {
    const int maxCallers = state.settings.maxCallers;
    const std::optional<long> descriptors = platform::resource_limits::RaiseDescriptorLimit(
        DescriptorsNeeded(maxCallers, SpareConnections));
    for (const std::string& warning :
         LimitWarnings(maxCallers, SpareConnections, platform::resource_limits::TaskLimit(),
                       descriptors, platform::resource_limits::OpenDescriptors()))
        state.Log("-", warning);
}

// The directory of the server's call directories, for as long as the server runs.
struct RunDirectoryHeld {
    platform::run_directory::RunDirectory directory =
        platform::run_directory::OpenRunDirectory(RunDirectoryPrefix, CallDirectoryPrefix);
    ~RunDirectoryHeld() { platform::run_directory::CloseRunDirectory(directory); }
};

}  // namespace

int RunWebServer(const WebSettings& settings, const PageFiles& page) {
    child::IgnoreBrokenPipes();
    child::HoldBackStopSignals();
    RunDirectoryHeld run;
    if (run.directory.path.empty()) {
        std::cerr << "kestrova-web: " << run.directory.problem->text << "\n";
        return 1;
    }
    ServerState state(settings, page, run.directory.path);
    asio::signal_set childSignals(state.io, SIGCHLD);
    CollectDoors(state, childSignals);

    beast::error_code error;
    const asio::ip::address address = asio::ip::make_address(settings.listen.host, error);
    if (error) {
        std::cerr << "kestrova-web: " << settings.listen.host << " is not an address\n";
        return 2;
    }
    tcp::acceptor acceptor(state.io);
    const tcp::endpoint endpoint(address, settings.listen.port);
    acceptor.open(endpoint.protocol(), error);
    if (!error) acceptor.set_option(asio::socket_base::reuse_address(true), error);
    if (!error) acceptor.bind(endpoint, error);
    if (!error) acceptor.listen(asio::socket_base::max_listen_connections, error);
    if (error) {
        std::cerr << "kestrova-web: cannot listen on " << settings.listen.host << ":"
                  << settings.listen.port << ": " << error.message() << "\n";
        return 1;
    }
    const tcp::endpoint bound = acceptor.local_endpoint();
    state.allowedOrigins = AllowedOrigins(settings, bound);
    const std::string shown = bound.address().is_v6() ? "[" + bound.address().to_string() + "]"
                                                      : bound.address().to_string();
    state.Log("-", "listening on http://" + shown + ":" + std::to_string(bound.port()) + "/");
    WarnOfShortLimits(state);
    asio::steady_timer acceptBackOff(state.io);
    Accept(state, acceptor, acceptBackOff);

    asio::signal_set stopSignals(state.io, SIGTERM, SIGINT);
    asio::steady_timer stopTimer(state.io);
    stopSignals.async_wait([&](beast::error_code error, int) {
        if (error) return;
        state.stopping = true;
        state.Log("-",
                  "stopping: hanging up " + std::to_string(state.callsByDoor.size()) + " calls");
        beast::error_code ignored;
        acceptor.close(ignored);
        acceptBackOff.cancel();
        state.refusals.Flush();
        for (auto& [pid, call] : state.callsByDoor) call->Stop();
        if (state.callsByDoor.empty()) state.io.stop();
        stopTimer.expires_after(StopGrace);
        stopTimer.async_wait([&](beast::error_code) { state.io.stop(); });
    });
    // Only now, with every handler in place: a stop that came during the start is taken here.
    child::LetStopSignalsIn();
    state.io.run();
    // Held back again, a second SIGTERM or SIGINT cannot cut the clean-up short: nothing of the
    // calls stays behind.
    child::HoldBackStopSignals();
    platform::run_directory::CloseRunDirectory(run.directory);
    return 0;
}

}  // namespace web
