// The caller's line: standard input and output, the socket a board of today hands over and
// names in its DOOR32.SYS, or a connection to the board's port; checked before a single byte
// goes to it.
#pragma once

#include <optional>
#include <string>

#include "platform/system/board_connection.h"
#include "platform/system/descriptors.h"
#include "platform/system/problem.h"
#include "platform/terminal/telnet.h"
#include "screen/run_mode.h"

namespace door {

// DOOR32.SYS line 1: how the caller is connected; 2 is a telnet connection whose socket handle
// is on line 2.
inline constexpr int Door32TelnetConnection = 2;

// What the choice depends on: the run mode and the command line's telnet and door file.
struct LineSettings {
    screen::RunMode runMode = screen::RunMode::Offline;
    bool telnet = false;
    std::string doorFile;  // empty: the default location
    // What a DOOR32.SYS socket carries: by default telnet of a line the board has negotiated.
    platform::telnet::LineProtocol socketProtocol = platform::telnet::LineProtocol::QuietTelnet;
    // The board's port to connect to for the caller, whatever the door file says.
    std::optional<platform::board_connection::BoardAddress> board = std::nullopt;
};

struct CallerLine {
    int inputFd = platform::descriptors::StandardInput;
    int outputFd = platform::descriptors::StandardOutput;
    platform::telnet::LineProtocol protocol = platform::telnet::LineProtocol::Plain;
    // The line the board names cannot be used, and this says why.
    platform::MaybeProblem refusal;
};

// Off-line, or on-line without such a DOOR32.SYS: standard input and output, a telnet
// connection with --telnet. On-line with a DOOR32.SYS saying telnet: the socket handle of its
// line 2, which must be an open, connected stream socket (anything else is refused), spoken
// with the socket protocol of the settings. With a board's port: a connection to it, spoken
// with the same socket protocol (refused when it cannot be made).
CallerLine ChooseCallerLine(const LineSettings& settings);

// True when `fd` is an open stream socket with a peer.
bool IsConnectedSocket(int fd);

}  // namespace door
