// The command-line settings of a run.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/system/board_connection.h"
#include "platform/system/problem.h"
#include "platform/terminal/terminal.h"
#include "screen/run_mode.h"

namespace frame {

using screen::RunMode;

enum class DisplayChoice { Detect, Color, Mono };

// How characters reach the terminal: as UTF-8, as raw code page 437, or whichever the terminal
// shows, asked of it before the first screen.
enum class Charset { Auto, Cp437, Utf8 };

// What the socket a DOOR32.SYS names carries: unsaid, the telnet commands are taken out of the
// input (and answered) but nothing is offered; a telnet connection of the caller's own, spoken
// as --telnet does; or a plain 8-bit stream that the board relays itself.
enum class SocketKind { Unsaid, Telnet, Raw };

inline constexpr int DefaultAddressLevel = 30;

struct Settings {
    RunMode runMode = RunMode::Offline;
    DisplayChoice display = DisplayChoice::Detect;
    std::optional<Charset> charset;  // default: UTF-8 off-line, asked of the terminal on-line
    std::optional<int> escapeWaitMilliseconds;  // default: 60 off-line, 250 on-line
    std::string doorFile;  // empty: the default location; "{node}" stands for the node
    bool telnet = false;   // the line is a raw telnet connection (always on-line)
    std::string printer = "lpr";
    std::string dataDirectory;  // empty: the current directory
    std::string logFile;        // empty: no call log; "-": standard error
    std::optional<int> node;    // default: the door file's node, or 1
    SocketKind socketKind = SocketKind::Unsaid;
    // The board's port to connect to for the caller (always on-line), spoken as a DOOR32.SYS
    // socket is; only on this machine's loopback unless connectRemote.
    std::optional<platform::board_connection::BoardAddress> connectTo;
    bool connectRemote = false;
    int idleMinutes = 0;     // 0: no idle limit
    bool timeLimit = false;  // end the call when the door file's minutes left run out
    int callMinutes = 0;     // end the call after this many minutes; 0: no such limit
    int addressLevel = DefaultAddressLevel;  // the security level from which streets are shown
    bool showHelp = false;
    bool showVersion = false;
};

struct ParsedSettings {
    Settings settings;
    platform::MaybeProblem problem;  // BadData naming what was not understood
};

ParsedSettings ParseSettings(const std::vector<std::string>& arguments);

// The character set of this run, the defaults of the run mode filled in.
Charset ChosenCharset(const Settings& settings);
// How long a lone ESC waits for the rest of a key's sequence.
int EscapeWait(const Settings& settings);
// The door file setting with --node applied: "{node}" replaced by the node; with no --door-file
// and a --node, DORINFO<node>.DEF of the board's directory. Empty: the default location.
std::string DoorFileSetting(const Settings& settings);

std::string UsageText();
std::string VersionText();

}  // namespace frame
