// The board's address read and checked, and the connection made by a non-blocking connect(2)
// waited on with poll(2), so that a board that never answers costs a bounded wait.
#include "platform/system/board_connection.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>

namespace platform::board_connection {
namespace {

using ip_address::IpAddress;

constexpr int HighestPort = 65535;
constexpr std::size_t MostPortDigits = 5;
constexpr std::string_view LocalHostName = "localhost";
constexpr std::string_view LocalHostAddress = "127.0.0.1";
// Where the IPv4 address sits in its IPv4-mapped form.
constexpr std::size_t MappedOffset = 12;

std::optional<int> ReadPort(std::string_view text) {
    if (text.empty() || text.size() > MostPortDigits) return std::nullopt;
    int port = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        port = port * 10 + (c - '0');
    }
    if (port < 1 || port > HighestPort) return std::nullopt;
    return port;
}

// The address as the system's socket address, IPv4 for an IPv4-mapped one.
socklen_t SocketAddressOf(const BoardAddress& board, sockaddr_storage& storage) {
    storage = {};
    if (ip_address::IsIpv4(board.address)) {
        auto& v4 = reinterpret_cast<sockaddr_in&>(storage);
        v4.sin_family = AF_INET;
        v4.sin_port = htons(static_cast<std::uint16_t>(board.port));
        std::memcpy(&v4.sin_addr, board.address.data() + MappedOffset, 4);
        return sizeof v4;
    }
    auto& v6 = reinterpret_cast<sockaddr_in6&>(storage);
    v6.sin6_family = AF_INET6;
    v6.sin6_port = htons(static_cast<std::uint16_t>(board.port));
    std::memcpy(&v6.sin6_addr, board.address.data(), board.address.size());
    return sizeof v6;
}

// Waits for the connection under way on `fd` to be made or refused: 0, or the error.
int WaitForConnection(int fd, int timeoutMilliseconds) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline =
        Clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return ETIMEDOUT;
        pollfd wanted{fd, POLLOUT, 0};
        const int ready = ::poll(&wanted, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return errno;
        if (ready == 0) continue;  // the deadline is checked at the top
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return errno;
        return error;
    }
}

Connection Failed(int fd, int error) {
    if (fd >= 0) ::close(fd);
    return {-1, SystemProblem(error)};
}

}  // namespace

std::optional<BoardAddress> ReadBoardAddress(std::string_view text) {
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos) return std::nullopt;
    std::string_view host = text.substr(0, colon);
    const std::optional<int> port = ReadPort(text.substr(colon + 1));
    if (!port) return std::nullopt;
    // An IPv6 address is written in brackets, so that its own colons are not taken for the
    // port's.
    if (host.find(':') != std::string_view::npos && host.front() != '[') return std::nullopt;
    if (host == LocalHostName) host = LocalHostAddress;
    const std::optional<IpAddress> address = ip_address::ReadIpAddress(host);
    if (!address) return std::nullopt;
    return BoardAddress{*address, *port};
}

std::string BoardAddressText(const BoardAddress& board) {
    const std::string host = ip_address::IpAddressText(board.address);
    const std::string port = std::to_string(board.port);
    return ip_address::IsIpv4(board.address) ? host + ":" + port : "[" + host + "]:" + port;
}

Connection ConnectToBoard(const BoardAddress& board, int timeoutMilliseconds) {
    sockaddr_storage storage{};
    const socklen_t length = SocketAddressOf(board, storage);
    const int fd = ::socket(storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return Failed(-1, errno);
    int error = 0;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&storage), length) != 0) {
        error = errno == EINPROGRESS || errno == EINTR ? WaitForConnection(fd, timeoutMilliseconds)
                                                       : errno;
    }
    if (error != 0) return Failed(fd, error);
    // From here on the line is read and written as a socket a board hands over is: blocking.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return Failed(fd, errno);
    return {fd, std::nullopt};
}

}  // namespace platform::board_connection
