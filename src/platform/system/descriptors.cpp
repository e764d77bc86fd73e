// The socket checks and the close-on-exec flag, by fstat, getsockopt, getpeername and fcntl; the
// standard descriptors made sure of at start.
#include "platform/system/descriptors.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform::descriptors {
namespace {

StandardDescriptors foundAtStart;

// True when `fd` was closed and /dev/null now stands in its place. Descriptors are handed out
// lowest first, so taking 0, 1 and 2 in order puts each where it belongs.
bool ReplaceWhenClosed(int fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) return false;
    const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
        ::dup2(opened, fd);
        ::close(opened);
    }
    return true;
}

}  // namespace

static_assert(StandardInput == STDIN_FILENO && StandardOutput == STDOUT_FILENO);

bool IsSocket(int fd) {
    struct stat facts {};
    return fd >= 0 && fstat(fd, &facts) == 0 && S_ISSOCK(facts.st_mode);
}

bool IsConnectedStreamSocket(int fd) {
    if (!IsSocket(fd)) return false;
    int type = 0;
    socklen_t length = sizeof type;
    if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_STREAM) {
        return false;
    }
    sockaddr_storage peer{};
    socklen_t peerLength = sizeof peer;
    return getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) == 0;
}

bool KeepAlive(int fd) {
    if (!IsSocket(fd)) return false;
    const int on = 1;
    if (setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on) != 0) return false;
    sockaddr_storage own{};
    socklen_t length = sizeof own;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&own), &length) != 0 ||
        (own.ss_family != AF_INET && own.ss_family != AF_INET6)) {
        return true;  // not TCP: the system's own probing is all there is
    }
    const int idle = KeepAliveIdleSeconds, interval = KeepAliveIntervalSeconds,
              probes = KeepAliveProbes;
    const unsigned int unacknowledged = UnacknowledgedSeconds * 1000U;
    return setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle) == 0 &&
           setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval) == 0 &&
           setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes) == 0 &&
           setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &unacknowledged, sizeof unacknowledged) ==
               0;
}

int PendingSocketError(int fd) {
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return 0;
    return error;
}

void KeepFromChildren(int fd) { fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC); }

StandardDescriptors OpenStandardDescriptors() {
    foundAtStart.inputClosed = ReplaceWhenClosed(STDIN_FILENO);
    foundAtStart.outputClosed = ReplaceWhenClosed(STDOUT_FILENO);
    foundAtStart.errorClosed = ReplaceWhenClosed(STDERR_FILENO);
    return foundAtStart;
}

StandardDescriptors StandardDescriptorsAtStart() { return foundAtStart; }

}  // namespace platform::descriptors
