// The builders' lock file: opened without following a link, made with O_EXCL, checked with fstat,
// taken with flock, its holder found in /proc/locks.
#include "platform/system/build_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace platform::safe_files {
namespace {

constexpr mode_t LockFileMode = 0660;  // its owner and its group, nobody else
constexpr mode_t OthersBits = 0007;
constexpr auto PollInterval = std::chrono::milliseconds(50);

// The lock file, opened (or made) read-only: flock needs no more.
int OpenLockFile(int directory, MaybeProblem& problem) {
    const std::string name(BuildLockName);
    constexpr int Flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    for (int attempt = 0; attempt < 4; ++attempt) {
        int descriptor = ::openat(directory, name.c_str(), Flags);
        if (descriptor >= 0) return descriptor;
        if (errno != ENOENT) break;
        descriptor = ::openat(directory, name.c_str(), Flags | O_CREAT | O_EXCL, 0600);
        if (descriptor >= 0) {
            struct stat parent {};
            // Root's lock file goes to the directory's owner, who builds there as a rule.
            if (::geteuid() == 0 && ::fstat(directory, &parent) == 0 &&
                ::fchown(descriptor, parent.st_uid, parent.st_gid) != 0) {
                const int error = errno;
                problem =
                    SystemProblem(error, "cannot give " + name +
                                             " to the directory's owner: " + std::strerror(error));
                ::close(descriptor);
                return -1;
            }
            ::fchmod(descriptor, LockFileMode);
            return descriptor;
        }
        if (errno != EEXIST) break;
    }
    const int error = errno;
    problem = SystemProblem(
        error, error == EACCES || error == EPERM ? "cannot open " + name + ": permission denied"
               : error == ELOOP                  ? name + " is a symbolic link"
                                : "cannot open " + name + ": " + std::strerror(error));
    return -1;
}

// Why the open lock file is not to be used: it must be a regular file of the directory's
// owner, of the user running or of root, that others may not open (or made so here).
MaybeProblem TrustProblem(int lock, int directory) {
    const std::string name(BuildLockName);
    struct stat facts {};
    struct stat parent {};
    if (::fstat(lock, &facts) != 0 || ::fstat(directory, &parent) != 0) {
        const int error = errno;
        return SystemProblem(error, "cannot tell what " + name + " is: " + std::strerror(error));
    }
    if (!S_ISREG(facts.st_mode)) return Failure(name + " is not a regular file");
    const uid_t running = ::geteuid();
    if (facts.st_uid != parent.st_uid && facts.st_uid != running && facts.st_uid != 0)
        return Failure(name + " belongs to user " + UserName(facts.st_uid) +
                       ", not to the directory's owner or to you; remove it");
    if ((facts.st_mode & OthersBits) == 0) return {};
    if ((facts.st_uid == running || running == 0) &&
        ::fchmod(lock, facts.st_mode & 07777 & ~OthersBits) == 0)
        return {};
    return Failure("any user may open " + name + " and hold up every build; its owner can make " +
                   "it private with chmod o= " + name);
}

std::string ReadLine(const std::string& path) {
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

// The first holder of the lock on `lock`'s file other than this process.
LockHolder FindHolder(int lock) {
    LockHolder holder;
    struct stat facts {};
    if (::fstat(lock, &facts) != 0) return holder;
    char key[64];
    std::snprintf(key, sizeof key, "%02x:%02x:%llu", ::major(facts.st_dev), ::minor(facts.st_dev),
                  static_cast<unsigned long long>(facts.st_ino));
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        std::istringstream words(line);
        std::string number, kind, advisory, access, process, file;
        words >> number >> kind;
        if (kind == "->") continue;  // one waiting for it
        words >> advisory >> access >> process >> file;
        if (file != key) continue;
        const int pid = std::atoi(process.c_str());
        if (pid <= 0 || pid == ::getpid()) continue;
        holder.known = true;
        holder.exclusive = access == "WRITE";
        holder.process = pid;
        holder.program = ReadLine("/proc/" + process + "/comm");
        struct stat owner {};
        if (::stat(("/proc/" + process).c_str(), &owner) == 0) holder.user = UserName(owner.st_uid);
        if (holder.exclusive) break;
    }
    return holder;
}

}  // namespace

BuildLock BuildLock::Take(const Directory& directory, int waitSeconds,
                          const std::function<void(const LockHolder&)>& onWait) {
    BuildLock lock;
    const int descriptor = OpenLockFile(directory.Descriptor(), lock.problem_);
    if (descriptor < 0) return lock;
    lock.file_ = File(descriptor);
    lock.problem_ = TrustProblem(descriptor, directory.Descriptor());
    if (lock.problem_) return lock;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(waitSeconds);
    for (bool told = false;;) {
        if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
            lock.outcome_ = Outcome::Held;
            return lock;
        }
        if (errno == EINTR) continue;
        if (const int error = errno; error != EWOULDBLOCK) {
            lock.problem_ = SystemProblem(
                error, "cannot lock " + std::string(BuildLockName) + ": " + std::strerror(error));
            return lock;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            lock.outcome_ = Outcome::Busy;
            lock.holder_ = FindHolder(descriptor);
            return lock;
        }
        if (!told && onWait) onWait(FindHolder(descriptor));
        told = true;
        std::this_thread::sleep_for(PollInterval);
    }
}

}  // namespace platform::safe_files
