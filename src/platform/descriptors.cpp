// The socket checks and the close-on-exec flag, by fstat, getsockopt, getpeername and fcntl.
#include "platform/descriptors.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::descriptors {

// The header spells the numbers out itself; the build stops if they ever differ from the system's.
static_assert(StandardInput == STDIN_FILENO && StandardOutput == STDOUT_FILENO);

bool IsConnectedStreamSocket(int fd) {
    struct stat facts {};
    if (fd < 0 || fstat(fd, &facts) != 0 || !S_ISSOCK(facts.st_mode)) return false;
    int type = 0;
    socklen_t length = sizeof type;
    // Datagram sockets can have a peer as well, so the type is checked before the peer is asked
    // for.
    if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_STREAM) {
        return false;
    }
    sockaddr_storage peer{};
    socklen_t peerLength = sizeof peer;
    // The address is thrown away; only success counts. A listening or unconnected socket has no
    // peer and gives false.
    return getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) == 0;
}

bool KeepAlive(int fd) {
    struct stat facts {};
    if (fd < 0 || fstat(fd, &facts) != 0 || !S_ISSOCK(facts.st_mode)) return false;
    const int on = 1;
    if (setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on) != 0) return false;
    // The socket's own address is read only for its family, which tells TCP from a local socket.
    sockaddr_storage own{};
    socklen_t length = sizeof own;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&own), &length) != 0 ||
        (own.ss_family != AF_INET && own.ss_family != AF_INET6)) {
        return true;  // not TCP: the system's own probing is all there is
    }
    const int idle = KeepAliveIdleSeconds, interval = KeepAliveIntervalSeconds,
              probes = KeepAliveProbes;
    // A silent peer is given up after the idle time plus interval times probes. The chain stops at
    // the first refusal, and options set before it stay set.
    return setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle) == 0 &&
           setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval) == 0 &&
           setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes) == 0;
}

void KeepFromChildren(int fd) { fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC); }

}  // namespace platform::descriptors
