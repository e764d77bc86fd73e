// A server's directory of call directories: made, locked, swept and removed without following
// a link anybody could plant in the temporary directory.
#include "platform/system/run_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace platform::run_directory {
namespace {

constexpr const char* LockName = "server.lock";
// A directory unchanged this long is past the moment between its making and its lock.
constexpr std::time_t SettledSeconds = 10;
constexpr std::size_t RandomPartLength = 7;  // ".XXXXXX"

constexpr int DirectoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

std::vector<std::string> EntryNames(int dirFd) {
    std::vector<std::string> names;
    const int listed = dup(dirFd);
    if (listed < 0) return names;
    DIR* directory = fdopendir(listed);
    if (directory == nullptr) {
        close(listed);
        return names;
    }
    rewinddir(directory);  // the copy shares its position with every other read of it
    while (const dirent* entry = readdir(directory)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    closedir(directory);
    return names;
}

// Removes what is in the open directory: files and links, and directories `levels` deep.
void RemoveEntries(int dirFd, int levels) {
    for (const std::string& name : EntryNames(dirFd)) {
        if (unlinkat(dirFd, name.c_str(), 0) == 0 || errno != EISDIR || levels <= 0) continue;
        const int inner = openat(dirFd, name.c_str(), DirectoryFlags);
        if (inner < 0) continue;
        RemoveEntries(inner, levels - 1);
        close(inner);
        unlinkat(dirFd, name.c_str(), AT_REMOVEDIR);
    }
}

// A leftover of a server that is gone: a real directory of this user, settled, and its lock
// (when it has one) free.
bool IsLeftOver(int baseFd, const std::string& name) {
    struct stat facts {};
    if (fstatat(baseFd, name.c_str(), &facts, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (!S_ISDIR(facts.st_mode) || facts.st_uid != geteuid()) return false;
    if (facts.st_mtime > std::time(nullptr) - SettledSeconds) return false;
    const int directory = openat(baseFd, name.c_str(), DirectoryFlags);
    if (directory < 0) return false;
    const int lock = openat(directory, LockName, O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    close(directory);
    if (lock < 0) return errno == ENOENT;
    const bool free = flock(lock, LOCK_EX | LOCK_NB) == 0;
    close(lock);  // the lock goes with it; a server starting now makes a directory of its own
    return free;
}

// Whether `name` is NAME_PREFIX.XXXXXX, as mkdtemp makes it.
bool IsMadeName(std::string_view name, std::string_view namePrefix) {
    if (name.size() != namePrefix.size() + RandomPartLength || !name.starts_with(namePrefix) ||
        name[namePrefix.size()] != '.')
        return false;
    for (char c : name.substr(namePrefix.size() + 1)) {
        const bool letterOrDigit =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letterOrDigit) return false;
    }
    return true;
}

// Removes the directories ENTRY_PREFIX.XXXXXX of this user in the open directory, with their
// files; nothing else there, and never through a link.
void RemoveMadeEntries(int dirFd, std::string_view entryPrefix) {
    for (const std::string& name : EntryNames(dirFd)) {
        if (!IsMadeName(name, entryPrefix)) continue;
        struct stat facts {};
        if (fstatat(dirFd, name.c_str(), &facts, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISDIR(facts.st_mode) || facts.st_uid != geteuid()) continue;
        const int inner = openat(dirFd, name.c_str(), DirectoryFlags);
        if (inner < 0) continue;
        RemoveEntries(inner, 0);
        close(inner);
        unlinkat(dirFd, name.c_str(), AT_REMOVEDIR);
    }
}

void SweepLeftOvers(const std::string& base, std::string_view prefix) {
    const int baseFd = open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (baseFd < 0) return;
    const std::string start = std::string(prefix) + ".";
    for (const std::string& name : EntryNames(baseFd)) {
        if (!name.starts_with(start) || name.size() != prefix.size() + RandomPartLength) continue;
        if (!IsLeftOver(baseFd, name)) continue;
        const int directory = openat(baseFd, name.c_str(), DirectoryFlags);
        if (directory < 0) continue;
        RemoveEntries(directory, 1);
        close(directory);
        unlinkat(baseFd, name.c_str(), AT_REMOVEDIR);
    }
    close(baseFd);
}

RunDirectory UseManagersDirectory(const char* given, std::string_view entryPrefix) {
    RunDirectory run;
    run.path = given;
    run.path = run.path.substr(0, run.path.find(':'));  // the first of several
    run.entryPrefix = entryPrefix;
    const int directory = open(run.path.c_str(), DirectoryFlags);
    if (directory < 0) {
        const int error = errno;
        run.problem = SystemProblem(
            error, "cannot open the runtime directory " + run.path + ": " + std::strerror(error));
        run.path.clear();
        return run;
    }
    // Held while the server runs: a second server given the same directory would sweep the
    // first one's calls.
    if (flock(directory, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        run.problem = SystemProblem(error, error == EWOULDBLOCK
                                               ? "another server uses the runtime directory " +
                                                     run.path + "; each server needs one of its own"
                                               : "cannot lock the runtime directory " + run.path +
                                                     ": " + std::strerror(error));
        close(directory);
        run.path.clear();
        return run;
    }
    RemoveMadeEntries(directory, entryPrefix);
    run.lockFd = directory;
    return run;
}

}  // namespace

RunDirectory OpenRunDirectory(std::string_view prefix, std::string_view entryPrefix) {
    const char* given = std::getenv("RUNTIME_DIRECTORY");
    if (given != nullptr && given[0] == '/') return UseManagersDirectory(given, entryPrefix);
    const char* temporary = std::getenv("TMPDIR");
    const std::string base = (temporary != nullptr && temporary[0] == '/') ? temporary : "/tmp";
    SweepLeftOvers(base, prefix);
    RunDirectory run;
    std::string path = base + "/" + std::string(prefix) + ".XXXXXX";
    if (mkdtemp(path.data()) == nullptr) {  // mode 0700, a new name every time
        const int error = errno;
        run.problem = SystemProblem(
            error, "cannot make a private directory in " + base + ": " + std::strerror(error));
        return run;
    }
    run.path = path;
    run.madeHere = true;
    run.entryPrefix = entryPrefix;
    const std::string lock = path + "/" + LockName;
    run.lockFd = open(lock.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (run.lockFd < 0 || flock(run.lockFd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        run.problem = SystemProblem(error, "cannot lock " + lock + ": " + std::strerror(error));
        CloseRunDirectory(run);
        run.path.clear();
    }
    return run;
}

void CloseRunDirectory(RunDirectory& directory) {
    if (directory.path.empty()) return;
    if (directory.madeHere) {
        RemoveDirectoryTree(directory.path);
    } else if (directory.lockFd >= 0) {
        RemoveMadeEntries(directory.lockFd, directory.entryPrefix);
    }
    if (directory.lockFd >= 0) close(directory.lockFd);
    directory.lockFd = -1;
    directory.path.clear();
}

void RemoveDirectoryTree(const std::string& path) {
    const int directory = open(path.c_str(), DirectoryFlags);
    if (directory < 0) return;
    RemoveEntries(directory, 1);
    close(directory);
    rmdir(path.c_str());
}

}  // namespace platform::run_directory
