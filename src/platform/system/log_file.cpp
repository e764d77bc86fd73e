// The call log over one descriptor opened with O_APPEND (and O_NOFOLLOW), or standard error.
#include "platform/system/log_file.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace platform::log_file {
namespace {

constexpr int NoLog = -1;
constexpr int FullPipeWaitMilliseconds = 200;
// Longer lines are cut here: a pipe takes a write of up to this many bytes whole.
constexpr std::size_t LongestLine = 4000;

struct Log {
    int descriptor = NoLog;
    bool ownDescriptor = false;  // false for standard error, which is never closed
};

Log logState;

// Writes `text` with SIGPIPE held back, so a reader that went away shows as EPIPE only.
void WriteWithoutSigpipe(int descriptor, std::string_view text) {
    sigset_t pipeSignal, previous;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    const bool masked = pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous) == 0;
    while (!text.empty()) {
        const ssize_t written = ::write(descriptor, text.data(), text.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) break;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    if (masked) {
        const timespec noWait{0, 0};
        sigset_t pending;
        // A SIGPIPE raised by this write is taken here, not delivered after the mask is lifted.
        if (sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1 &&
            sigismember(&previous, SIGPIPE) == 0) {
            sigtimedwait(&pipeSignal, nullptr, &noWait);
        }
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    }
}

}  // namespace

MaybeProblem OpenLog(std::string_view path) {
    CloseLog();
    if (path == StandardErrorName) {
        logState = {STDERR_FILENO, false};
        return {};
    }
    const std::string name(path);
    // O_NONBLOCK: opening a FIFO without a reader must not wait; a FIFO is refused below anyway.
    const int descriptor = ::open(
        name.c_str(),
        O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0660);
    if (descriptor < 0) {
        const int error = errno;
        return error == ELOOP ? SystemProblem(error, "it is a symbolic link")
                              : SystemProblem(error);
    }
    struct stat facts {};
    if (::fstat(descriptor, &facts) != 0 || !S_ISREG(facts.st_mode)) {
        ::close(descriptor);
        return Failure("it is not a regular file");
    }
    ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    logState = {descriptor, true};
    return {};
}

bool LogOpen() { return logState.descriptor != NoLog; }

void WriteLine(std::string_view line) {
    if (!LogOpen()) return;
    std::string text(line.substr(0, LongestLine));
    text += '\n';
    pollfd room{logState.descriptor, POLLOUT, 0};
    if (::poll(&room, 1, FullPipeWaitMilliseconds) <= 0 || !(room.revents & POLLOUT)) return;
    WriteWithoutSigpipe(logState.descriptor, text);
}

void CloseLog() {
    if (logState.ownDescriptor) ::close(logState.descriptor);
    logState = Log{};
}

}  // namespace platform::log_file
