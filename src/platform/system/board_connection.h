// The board's port a door connects to for its caller (a board that offers a TCP port rather
// than handing a socket over): the address as written on the command line, and the connection.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/system/ip_address.h"
#include "platform/system/problem.h"

namespace platform::board_connection {

struct BoardAddress {
    ip_address::IpAddress address{};
    int port = 0;
};

// HOST:PORT with a numeric host ("127.0.0.1:2000", "[::1]:2000") or localhost (127.0.0.1), and
// a port from 1 to 65535; nothing for anything else.
std::optional<BoardAddress> ReadBoardAddress(std::string_view text);

// "127.0.0.1:2000", "[::1]:2000".
std::string BoardAddressText(const BoardAddress& board);

// How long a connection may take before the board is given up: a board on this machine answers
// at once, one elsewhere within a few round trips.
inline constexpr int ConnectTimeoutMilliseconds = 10000;

struct Connection {
    int fd = -1;           // the connected stream socket (closed in programs started); -1: none
    MaybeProblem problem;  // when there is none: why ("Connection refused")
};

// A TCP connection to the board, blocking once made, waiting at most `timeoutMilliseconds`.
Connection ConnectToBoard(const BoardAddress& board,
                          int timeoutMilliseconds = ConnectTimeoutMilliseconds);

}  // namespace platform::board_connection
