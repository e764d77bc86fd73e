// Keep-alive on the caller's socket: on for TCP with the probing times, on for other sockets,
// refused for what is not a socket. The line's end: the caller's waiting keys dropped until what
// was written has been taken, never held by a caller who keeps sending, the line left open.
#include "platform/system/descriptors.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <thread>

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

// What has come on `fd` and is there now (without waiting).
std::string WaitingText(int fd) {
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT)) > 0;)
        text.append(buffer, static_cast<std::size_t>(got));
    return text;
}

TEST(LineEnd, TheWaitingKeysAreDroppedOnceTheLastScreenIsTaken) {
    int pair[2];  // the door's end, the caller's
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    ASSERT_EQ(::send(pair[1], "keys", 4, 0), 4);
    ASSERT_EQ(::send(pair[0], "last screen", 11, 0), 11);
    std::string taken;
    std::thread caller([&] {
        char buffer[64];
        const ssize_t got = ::recv(pair[1], buffer, sizeof buffer, 0);
        if (got > 0) taken.assign(buffer, static_cast<std::size_t>(got));
    });
    platform::descriptors::LetLineEnd(pair[0], pair[0]);
    caller.join();
    EXPECT_EQ(taken, "last screen");
    EXPECT_EQ(WaitingText(pair[0]), "");
    for (const int fd : pair) ::close(fd);
}

TEST(LineEnd, ACallerWhoKeepsSendingAndNeverReadsDoesNotHoldTheDoorNorLoseTheLine) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    ASSERT_EQ(::send(pair[0], "last screen", 11, 0), 11);
    std::atomic<bool> sending{true};
    std::thread caller([&] {
        const std::string keys(512, 'x');
        while (sending.load()) {
            if (::send(pair[1], keys.data(), keys.size(), MSG_DONTWAIT) < 0 && errno != EAGAIN)
                break;
        }
    });
    platform::descriptors::LetLineEnd(pair[0], pair[0]);
    sending.store(false);
    caller.join();
    // Not shut down: the last screen is there to read, and a board may still write after it.
    EXPECT_EQ(WaitingText(pair[1]), "last screen");
    EXPECT_EQ(::send(pair[0], "board", 5, 0), 5);
    EXPECT_EQ(WaitingText(pair[1]), "board");
    for (const int fd : pair) ::close(fd);
}

TEST(LineEnd, WhatIsNoSocketIsLeftAlone) {
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    ASSERT_EQ(::write(pipe[1], "k", 1), 1);
    platform::descriptors::LetLineEnd(pipe[0], pipe[1]);
    char key = 0;
    EXPECT_EQ(::read(pipe[0], &key, 1), 1);
    EXPECT_EQ(key, 'k');
    for (const int fd : pipe) ::close(fd);
}

}  // namespace
