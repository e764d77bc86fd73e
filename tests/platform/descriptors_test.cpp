// Keep-alive on the caller's socket: on for TCP with the probing times, on for other sockets,
// refused for what is not a socket.
#include "platform/system/descriptors.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Checks keep-alive by reading the socket options back from the kernel after the call. One test
// builds a real TCP connection over loopback within a single thread, the other uses a Unix socket
// pair, a pipe and an invalid descriptor.
int Option(int fd, int level, int name) {
    // No expected option value is -1, so a failed read also fails the caller's comparison.
    int value = -1;
    socklen_t length = sizeof value;
    EXPECT_EQ(::getsockopt(fd, level, name, &value, &length), 0);
    return value;
}

TEST(KeepAlive, ATcpLineIsProbedAfterTwoQuietMinutes) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    // The port was left at zero, so the kernel picked a free one; it is read back here for the
    // connect.
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    const int caller = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(::connect(caller, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const int line = ::accept(listener, nullptr, nullptr);
    ASSERT_GE(line, 0);
    // Off beforehand, so the 1 read later comes from KeepAlive.
    EXPECT_EQ(Option(line, SOL_SOCKET, SO_KEEPALIVE), 0);
    EXPECT_TRUE(platform::descriptors::KeepAlive(line));
    EXPECT_EQ(Option(line, SOL_SOCKET, SO_KEEPALIVE), 1);
    // With these times a silent peer is given up after about 120 + 4 * 30 = 240 seconds.
    EXPECT_EQ(Option(line, IPPROTO_TCP, TCP_KEEPIDLE), 120);
    EXPECT_EQ(Option(line, IPPROTO_TCP, TCP_KEEPINTVL), 30);
    EXPECT_EQ(Option(line, IPPROTO_TCP, TCP_KEEPCNT), 4);
    for (const int fd : {line, caller, listener}) ::close(fd);
}

TEST(KeepAlive, OtherSocketsGetItAndOtherFilesDoNot) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    // A Unix socket has no TCP probing times, and the call must still succeed.
    EXPECT_TRUE(platform::descriptors::KeepAlive(pair[0]));
    EXPECT_EQ(Option(pair[0], SOL_SOCKET, SO_KEEPALIVE), 1);
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    EXPECT_FALSE(platform::descriptors::KeepAlive(pipe[0]));
    EXPECT_FALSE(platform::descriptors::KeepAlive(-1));
    for (const int fd : {pair[0], pair[1], pipe[0], pipe[1]}) ::close(fd);
}

}  // namespace
