// The end of the program, as an unwinding to the program entry after the end steps; feeding text
// to a device or to a command spawned without a shell, within a deadline.
#include "platform/system/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/system/files.h"
#include "platform/system/hang_up.h"

extern char** environ;

namespace platform {
namespace {

std::mutex endStepsMutex;
std::vector<EndStep> endSteps;

std::vector<EndStep> RegisteredSteps() {
    std::lock_guard lock(endStepsMutex);
    return endSteps;
}

}  // namespace

void AddEndStep(EndStep step) {
    std::lock_guard lock(endStepsMutex);
    if (std::find(endSteps.begin(), endSteps.end(), step) == endSteps.end()) {
        endSteps.push_back(step);
    }
}

void EndProgram(int status) {
    files::CloseAllFiles();
    for (const EndStep step : RegisteredSteps()) step();
    throw ProgramEnd{status};
}

}  // namespace platform

namespace platform::process {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds ChildPollInterval{10};
// A wait for room in the printer's pipe looks at the line this often.
constexpr int WritePollMilliseconds = 100;

// The wait is over at the deadline, or at once when the user's line has gone: the program must
// end without waiting on the printer.
bool WaitIsOver(Deadline deadline) { return Clock::now() >= deadline || hang_up::Requested(); }

// How long the next wait for room may sleep; 0 once the wait is over.
int PollSlice(Deadline deadline) {
    if (WaitIsOver(deadline)) return 0;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return std::clamp(static_cast<int>(left.count()), 1, WritePollMilliseconds);
}

enum class WriteResult { Whole, Refused, OutOfTime };

// Writes all of `text` to a non-blocking descriptor, waiting for room until the deadline.
WriteResult WriteWithin(int descriptor, std::string_view text, Deadline deadline) {
    while (!text.empty()) {
        const ssize_t written = ::write(descriptor, text.data(), text.size());
        if (written > 0) {
            text.remove_prefix(static_cast<std::size_t>(written));
            continue;
        }
        if (written < 0 && errno == EINTR) continue;
        if (written < 0 && errno != EAGAIN) return WriteResult::Refused;
        pollfd room{descriptor, POLLOUT, 0};
        const int left = PollSlice(deadline);
        if (left == 0) return WriteResult::OutOfTime;
        if (::poll(&room, 1, left) < 0 && errno != EINTR) return WriteResult::Refused;
    }
    return WriteResult::Whole;
}

// While alive, a write into a pipe whose reader has gone fails with EPIPE instead of raising
// SIGPIPE on this thread; a SIGPIPE raised meanwhile is taken before the mask is put back.
class PipeSignalHeld {
  public:
    PipeSignalHeld() {
        sigemptyset(&pipeOnly_);
        sigaddset(&pipeOnly_, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeOnly_, &previous_);
    }
    ~PipeSignalHeld() {
        sigset_t pending;
        sigpending(&pending);
        if (sigismember(&pending, SIGPIPE) && !sigismember(&previous_, SIGPIPE)) {
            const timespec noWait{};
            sigtimedwait(&pipeOnly_, nullptr, &noWait);
        }
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    PipeSignalHeld(const PipeSignalHeld&) = delete;
    PipeSignalHeld& operator=(const PipeSignalHeld&) = delete;

  private:
    sigset_t pipeOnly_{};
    sigset_t previous_{};
};

// The child: standard input from the pipe, output and errors to /dev/null (it must not write
// over the screen), default signal handling, its own process group (so a stop reaches all of it).
bool SpawnCommand(const std::vector<std::string>& words, int inputDescriptor, pid_t& child) {
    std::vector<char*> argv;
    for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, inputDescriptor, STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int signal : {SIGPIPE, SIGHUP, SIGINT, SIGTERM, SIGQUIT}) sigaddset(&defaults, signal);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(
        &attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

    const int error = posix_spawnp(&child, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0;
}

enum class ChildEnd { Ended, Lost, Stopped };

// Waits for the child until the deadline (or a hang-up); a child still running then is stopped,
// with all it started.
ChildEnd WaitWithin(pid_t child, Deadline deadline, int& status) {
    for (;;) {
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child) return ChildEnd::Ended;
        if (done < 0 && errno != EINTR) return ChildEnd::Lost;
        if (WaitIsOver(deadline)) break;
        std::this_thread::sleep_for(ChildPollInterval);
    }
    ::kill(-child, SIGKILL);
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return ChildEnd::Stopped;
}

}  // namespace

FeedOutcome FeedDevice(const std::string& path, std::string_view text, Deadline deadline) {
    const int descriptor =
        ::open(path.c_str(), O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0) return FeedOutcome::CannotStart;
    const WriteResult result = WriteWithin(descriptor, text, deadline);
    const bool closed = ::close(descriptor) == 0;
    if (result == WriteResult::OutOfTime) return FeedOutcome::TimedOut;
    return result == WriteResult::Whole && closed ? FeedOutcome::Fed : FeedOutcome::NotAccepted;
}

FeedOutcome FeedCommand(const std::vector<std::string>& words, std::string_view text,
                        Deadline deadline) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return FeedOutcome::CannotStart;
    pid_t child = 0;
    const bool started = SpawnCommand(words, ends[0], child);
    ::close(ends[0]);
    if (!started) {
        ::close(ends[1]);
        return FeedOutcome::CannotStart;
    }
    WriteResult written;
    {
        const PipeSignalHeld held;
        ::fcntl(ends[1], F_SETFL, O_NONBLOCK);
        written = WriteWithin(ends[1], text, deadline);
        ::close(ends[1]);
    }
    int status = 0;
    const ChildEnd end = WaitWithin(child, deadline, status);
    if (end == ChildEnd::Stopped) return FeedOutcome::TimedOut;
    if (end == ChildEnd::Lost || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return FeedOutcome::Failed;
    return written == WriteResult::Whole ? FeedOutcome::Fed : FeedOutcome::NotAccepted;
}

}  // namespace platform::process
