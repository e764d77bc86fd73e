// The socket checks and the close-on-exec flag, by fstat, getsockopt, getpeername and fcntl; the
// standard descriptors made sure of at start; a socket line's end, by recv, poll and the
// ioctl that tells what is still unacknowledged.
#include "platform/system/descriptors.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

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

namespace {

using LineClock = std::chrono::steady_clock;
// How often the far end's acknowledgement is looked for (there is no event for it).
constexpr int AcknowledgementLookMilliseconds = 10;

// Reads and drops what has come on `fd` until nothing more is there, the time is up, or the line
// has ended (false then).
bool DropWaitingInput(int fd, LineClock::time_point end) {
    char dropped[4096];
    while (LineClock::now() < end) {
        const ssize_t got = ::recv(fd, dropped, sizeof dropped, MSG_DONTWAIT);
        if (got > 0) continue;
        return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
    }
    return true;
}

// Bytes written on `fd` that its far end has not acknowledged yet (for a local socket: not read
// yet); 0 when that cannot be told.
int UnacknowledgedBytes(int fd) {
    int bytes = 0;
    return ::ioctl(fd, TIOCOUTQ, &bytes) == 0 ? bytes : 0;
}

}  // namespace

void LetLineEnd(int inputFd, int outputFd) {
    if (!IsSocket(outputFd)) return;
    const bool inputIsSocket = IsSocket(inputFd);
    const LineClock::time_point end =
        LineClock::now() + std::chrono::milliseconds(LineEndWaitMilliseconds);
    for (;;) {
        if (inputIsSocket && !DropWaitingInput(inputFd, end)) return;
        if (UnacknowledgedBytes(outputFd) == 0) return;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - LineClock::now()).count();
        if (left <= 0) return;
        pollfd input{inputIsSocket ? inputFd : -1, POLLIN, 0};
        ::poll(&input, 1,
               static_cast<int>(std::min<long long>(left, AcknowledgementLookMilliseconds)));
    }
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
