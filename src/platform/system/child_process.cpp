// Children on socket pairs: posix_spawn with the line as standard input and output, signals to
// their process groups, reaping without waiting, and their private directories.
#include "platform/system/child_process.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform::child_process {
namespace {

// The pointers lead into the strings of `texts`, which must outlive the result and stay unchanged
// while it is used. Two texts give three pointers, the last null, as posix_spawn needs to find the
// end.
std::vector<char*> NullTerminated(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    pointers.reserve(texts.size() + 1);
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// The attributes of a child: its own process group, every signal at its default, none blocked.
class SpawnAttributes {
  public:
    SpawnAttributes() {
        posix_spawnattr_init(&attributes_);
        sigset_t all;
        sigfillset(&all);
        sigset_t none;
        sigemptyset(&none);
        // Ignored signals stay ignored across exec, so without this a child would inherit the
        // SIGPIPE setting of IgnoreBrokenPipes.
        posix_spawnattr_setsigdefault(&attributes_, &all);
        posix_spawnattr_setsigmask(&attributes_, &none);
        // Group 0 means a new group numbered like the child's pid; SignalChild depends on that
        // when it signals -pid.
        posix_spawnattr_setpgroup(&attributes_, 0);
        // The values set above take effect only when their flags are named here.
        posix_spawnattr_setflags(
            &attributes_, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    }
    ~SpawnAttributes() { posix_spawnattr_destroy(&attributes_); }
    // A copy would destroy the same attributes twice.
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
    const posix_spawnattr_t* get() const { return &attributes_; }

  private:
    posix_spawnattr_t attributes_;
};

// What happens in the child before the program starts: its directory, the line on 0 and 1,
// every other descriptor above 2 closed.
class SpawnActions {
  public:
    // The actions run in the child in the order added. The line must be copied to 0 and 1 before
    // the closefrom, which closes childEnd itself. The copies made by dup2 do not carry
    // close-on-exec, so they survive into the program.
    SpawnActions(const std::string& directory, int childEnd) {
        posix_spawn_file_actions_init(&actions_);
        // The change of directory comes before the program is run, so a relative program path is
        // resolved from the new directory.
        if (!directory.empty()) posix_spawn_file_actions_addchdir_np(&actions_, directory.c_str());
        posix_spawn_file_actions_adddup2(&actions_, childEnd, STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions_, childEnd, STDOUT_FILENO);
        posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1);
    }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    const posix_spawn_file_actions_t* get() const { return &actions_; }

  private:
    posix_spawn_file_actions_t actions_;
};

// Makes sure descriptors 0, 1 and 2 are open, so that a socket pair never lands on one of them.
void OpenStandardDescriptors() {
    for (int fd = 0; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1) continue;
        // The lowest free number is handed out, so going upward from 0 fills each gap with its own
        // number: with 0 and 2 closed, the first open gives 0 and the second 2.
        const int opened = open("/dev/null", O_RDWR);
        if (opened != -1 && opened != fd) close(opened);
    }
}

}  // namespace

// Errors that say the system (or this process) is out of tasks, descriptors or memory for now.
bool IsShortage(int error) {
    return error == EAGAIN || error == ENOMEM || error == EMFILE || error == ENFILE ||
           error == ENOBUFS;
}

// A start that failed with `error`: Busy when it was for want of room.
Problem StartProblem(int error, std::string text) {
    Problem problem = SystemProblem(error, std::move(text));
    if (IsShortage(error)) problem.kind = ProblemKind::Busy;
    return problem;
}

StartedChild StartOnSocketPair(const ChildStart& start) {
    StartedChild started;
    if (start.arguments.empty()) {
        started.problem = Failure("no program to start");
        return started;
    }
    OpenStandardDescriptors();
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        const int error = errno;
        started.problem =
            StartProblem(error, std::string("cannot make a socket pair: ") + std::strerror(error));
        return started;
    }
    std::vector<std::string> arguments = start.arguments;
    std::vector<std::string> environment = start.environment;
    const std::vector<char*> argv = NullTerminated(arguments);
    const std::vector<char*> envp = NullTerminated(environment);
    const SpawnAttributes attributes;
    const SpawnActions actions(start.workingDirectory, ends[1]);
    pid_t pid = -1;
    const int failure =
        posix_spawn(&pid, argv[0], actions.get(), attributes.get(), argv.data(), envp.data());
    close(ends[1]);
    if (failure != 0) {
        close(ends[0]);
        started.problem = StartProblem(
            failure, "cannot start " + start.arguments[0] + ": " + std::strerror(failure));
        return started;
    }
    fcntl(ends[0], F_SETFL, fcntl(ends[0], F_GETFL) | O_NONBLOCK);
    started.pid = pid;
    started.lineFd = ends[0];
    return started;
}

void SignalChild(int pid, ChildSignal signal) {
    if (pid <= 0) return;  // never a group of this process, never every process
    switch (signal) {
        case ChildSignal::HangUp:
            kill(-pid, SIGHUP);
            break;
        case ChildSignal::Kill:
            kill(-pid, SIGKILL);
            break;
        case ChildSignal::Redraw:
            kill(pid, SIGWINCH);  // the door only: what it started has no screen of its own
            break;
    }
}

std::vector<EndedChild> CollectEndedChildren() {
    std::vector<EndedChild> ended;
    for (;;) {
        int status = 0;
        // Takes any child of the process, so other code waiting for one of them by pid may find it
        // already reaped. The result is 0 while the remaining children still run and -1 when there
        // are none; both end the loop.
        const pid_t pid = waitpid(-1, &status, WNOHANG);
        if (pid <= 0) break;
        EndedChild child{.pid = pid};
        if (WIFEXITED(status)) child.exitStatus = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) child.signal = WTERMSIG(status);
        ended.push_back(child);
    }
    return ended;
}

void CloseLine(int fd) {
    // A negative number, such as the lineFd of a start that failed, is passed over.
    if (fd >= 0) close(fd);
}

// Holds for the whole process, not for one line; writes then fail with EPIPE.
void IgnoreBrokenPipes() { signal(SIGPIPE, SIG_IGN); }

namespace {

void MaskStopSignals(int how) {
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(how, &stopSignals, nullptr);
}

}  // namespace

void HoldBackStopSignals() { MaskStopSignals(SIG_BLOCK); }

void LetStopSignalsIn() { MaskStopSignals(SIG_UNBLOCK); }

std::string MakePrivateDirectory(std::string_view prefix, MaybeProblem& problem,
                                 const std::string& parent) {
    const char* base = std::getenv("TMPDIR");
    std::string path = !parent.empty()                       ? parent
                       : (base != nullptr && base[0] == '/') ? std::string(base)
                                                             : std::string("/tmp");
    path += "/";
    path += prefix;
    path += ".XXXXXX";
    if (mkdtemp(path.data()) == nullptr) {  // mode 0700, a new name every time
        const int error = errno;
        problem = SystemProblem(
            error, "cannot make a private directory: " + std::string(std::strerror(error)));
        return {};
    }
    return path;
}

bool WriteNewFile(const std::string& path, std::string_view text) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = write(fd, text.data() + written, text.size() - written);
        // An interrupted write is tried again from the same position; any other error, or a write
        // of nothing, ends the loop short.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }
    const bool whole = written == text.size();
    // The close comes first in the condition so that it happens even after a short write.
    return close(fd) == 0 && whole;
}

void RemovePrivateDirectory(const std::string& path) {
    // MakePrivateDirectory returns an empty path on failure, which leaves nothing to remove.
    if (path.empty()) return;
    DIR* directory = opendir(path.c_str());
    if (directory != nullptr) {
        // Names are removed relative to the opened directory, not by path. The descriptor belongs
        // to `directory` and is closed by closedir.
        const int dirFd = dirfd(directory);
        while (const dirent* entry = readdir(directory)) {
            const std::string_view name = entry->d_name;
            if (name == "." || name == "..") continue;
            unlinkat(dirFd, entry->d_name, 0);  // never follows a link; leaves directories
        }
        closedir(directory);
    }
    // Succeeds only on an empty directory: a subdirectory inside keeps it in place.
    rmdir(path.c_str());
}

}  // namespace platform::child_process
