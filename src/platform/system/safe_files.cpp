// Safe files over POSIX descriptors: non-blocking opens checked with fstat, O_EXCL|O_NOFOLLOW
// creation, *at() calls relative to an open directory, fsync, and fstat for what a file is.
#include "platform/system/safe_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "platform/system/entry_facts.h"

namespace platform::safe_files {
namespace {

// Wraps POSIX descriptors in move-only owners and hands failures back as a Problem, false, -1 or
// an empty value. Both ways of opening for reading end in KeepRegular, which judges the open
// descriptor and not the path, so the file checked is the file read. Directory holds its
// descriptor in a File and passes it to the *at() calls. To replace a file so that it outlasts a
// crash, the order is CreateUnique, WriteAll, File::Sync, Close, Rename and then Directory::Sync,
// since syncing a file does not store its name.
constexpr mode_t NewFileMode = 0644;  // less the umask, as the kernel applies it
// Only a name that is already taken uses up another try; the creation loops stop at once on other
// errors.
constexpr int CreateAttempts = 16;

std::string KindText(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a plain file";
}

Problem OpenProblem(int error) {
    if (error == ENOENT) return SystemProblem(error, "no such file");
    if (error == EACCES || error == EPERM) return SystemProblem(error, "permission denied");
    if (error == ELOOP) return SystemProblem(error, "a link where none may be");
    return SystemProblem(error);
}

// Keeps `descriptor` only when it is a regular file, and puts it back in blocking mode.
OpenedFile KeepRegular(int descriptor) {
    OpenedFile opened;
    if (descriptor < 0) {
        opened.problem = OpenProblem(errno);
        return opened;
    }
    // Owns the descriptor from here on, so the early returns below close it; errno goes into the
    // problem before that close could change it.
    File file(descriptor);
    struct stat facts {};
    if (::fstat(descriptor, &facts) != 0) {
        opened.problem = SystemProblem(errno);
        return opened;
    }
    if (!S_ISREG(facts.st_mode)) {
        opened.problem = Problem{ProblemKind::InputOutput,
                                 "not a regular file (" + KindText(facts.st_mode) + ")"};
        return opened;
    }
    const int flags = ::fcntl(descriptor, F_GETFL);
    // Clears O_NONBLOCK alone and writes the other status flags back as they were.
    if (flags < 0 || ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        opened.problem = SystemProblem(errno);
        return opened;
    }
    opened.file = std::move(file);
    // The size at the moment of the fstat; the file may grow or shrink later, so a reader must go
    // by what its reads return.
    opened.size = static_cast<std::int64_t>(facts.st_size);
    return opened;
}

// O_NONBLOCK lets the open return at once on a FIFO without a writer, and O_NOCTTY keeps a
// terminal from becoming the controlling one. A link is followed to its target.
constexpr int ReadFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

std::string RandomLetters(int count) {
    static constexpr std::string_view Letters = "abcdefghijklmnopqrstuvwxyz0123456789";
    static std::random_device device;
    // The distribution includes both ends, so the 36 characters need picks from 0 to 35.
    std::uniform_int_distribution<std::size_t> pick(0, Letters.size() - 1);
    std::string letters;
    for (int i = 0; i < count; ++i) letters += Letters[pick(device)];
    return letters;
}

}  // namespace

File::~File() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

File& File::operator=(File&& other) noexcept {
    // Without this check, a move onto itself would close the descriptor and then keep its number.
    if (this != &other) {
        if (descriptor_ >= 0) ::close(descriptor_);
        descriptor_ = other.Release();
    }
    return *this;
}

// Makes one successful read, which may return fewer bytes than the buffer holds before the end of
// the file; a signal only causes another try.
std::int64_t File::Read(std::span<char> buffer) {
    while (true) {
        const ssize_t got = ::read(descriptor_, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        return got;
    }
}

// Goes on after short reads, so a result below the buffer's size means the file ended. With 100
// bytes in the file, 64 asked for at offset 80 give 20: the first pread returns 20, the next, at
// 100, returns 0. An error gives -1 even after some bytes were read.
std::int64_t File::ReadAt(std::int64_t offset, std::span<char> buffer) const {
    std::size_t total = 0;
    while (total < buffer.size()) {
        const ssize_t got = ::pread(descriptor_, buffer.data() + total, buffer.size() - total,
                                    static_cast<off_t>(offset + static_cast<std::int64_t>(total)));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return -1;
        if (got == 0) break;
        total += static_cast<std::size_t>(got);
    }
    return static_cast<std::int64_t>(total);
}

// A write may take only part of the bytes, so the rest is offered again. After false, some of them
// may already be in the file.
bool File::WriteAll(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor_, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool File::WriteAt(std::int64_t offset, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written =
            ::pwrite(descriptor_, bytes.data(), bytes.size(), static_cast<off_t>(offset));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
        // Moves along with the removed prefix: if 4 of 10 bytes go in at offset 100, the other 6
        // follow at 104.
        offset += written;
    }
    return true;
}

bool File::Sync() { return ::fsync(descriptor_) == 0; }

std::int64_t File::Size() const {
    struct stat facts {};
    if (::fstat(descriptor_, &facts) != 0) return -1;
    return static_cast<std::int64_t>(facts.st_size);
}

int File::Permissions() const {
    struct stat facts {};
    if (::fstat(descriptor_, &facts) != 0) return -1;
    return static_cast<int>(facts.st_mode & 07777);
}

bool File::SetPermissions(int permissions) {
    // The mask drops the set-user-ID, set-group-ID and sticky bits, which Permissions() does
    // report: 04755 is set as 0755. Unlike at creation, the umask plays no part.
    return ::fchmod(descriptor_, static_cast<mode_t>(permissions & 0777)) == 0;
}

EntryFacts File::Facts() const {
    struct stat facts {};
    if (descriptor_ < 0 || ::fstat(descriptor_, &facts) != 0) return {};
    return FactsFrom(facts);
}

bool File::Close() {
    // Given up before the close, so the destructor cannot close the same number again, even when
    // this close fails. With nothing open the answer is true.
    const int descriptor = Release();
    return descriptor < 0 || ::close(descriptor) == 0;
}

OpenedFile OpenForReading(const std::string& path) {
    return KeepRegular(::open(path.c_str(), ReadFlags));
}

Directory Directory::Open(const std::string& path, MaybeProblem& problem) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        problem = errno == ENOTDIR ? SystemProblem(errno, "not a directory") : OpenProblem(errno);
        return Directory();
    }
    return Directory(File(descriptor));
}

std::vector<std::string> Directory::Names() const {
    std::vector<std::string> names;
    // Opening "." anew gives the listing a read position of its own, so each call starts at the
    // first entry; a dup would share one position between calls.
    const int copy = ::openat(Descriptor(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (copy < 0) return names;
    DIR* listing = ::fdopendir(copy);
    if (listing == nullptr) {
        ::close(copy);
        return names;
    }
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    ::closedir(listing);
    return names;
}

// Missing also stands for a name that could not be examined, whatever the error.
EntryKind Directory::Kind(const std::string& name) const {
    struct stat facts {};
    if (::fstatat(Descriptor(), name.c_str(), &facts, AT_SYMLINK_NOFOLLOW) != 0)
        return EntryKind::Missing;
    if (S_ISREG(facts.st_mode)) return EntryKind::Regular;
    if (S_ISDIR(facts.st_mode)) return EntryKind::Directory;
    if (S_ISLNK(facts.st_mode)) return EntryKind::Link;
    return EntryKind::Other;
}

std::string Directory::KindText(const std::string& name) const {
    struct stat facts {};
    if (::fstatat(Descriptor(), name.c_str(), &facts, AT_SYMLINK_NOFOLLOW) != 0) return "nothing";
    if (S_ISREG(facts.st_mode)) return "a regular file";
    if (S_ISLNK(facts.st_mode)) return "a symbolic link";
    // Qualified, because inside the class the plain name finds this member and not the free
    // function.
    return platform::safe_files::KindText(facts.st_mode);
}

int Directory::Permissions(const std::string& name) const {
    struct stat facts {};
    if (::fstatat(Descriptor(), name.c_str(), &facts, AT_SYMLINK_NOFOLLOW) != 0) return -1;
    return static_cast<int>(facts.st_mode & 07777);
}

OpenedFile Directory::OpenForReading(const std::string& name) const {
    return KeepRegular(::openat(Descriptor(), name.c_str(), ReadFlags));
}

File Directory::CreateUnique(std::string_view prefix, std::string& name, MaybeProblem& problem) {
    for (int attempt = 0; attempt < CreateAttempts; ++attempt) {
        name = std::string(prefix) + RandomLetters(12);
        const int descriptor =
            ::openat(Descriptor(), name.c_str(),
                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, NewFileMode);
        if (descriptor >= 0) return File(descriptor);
        // Another name helps only against a collision. After the last try errno is still EEXIST,
        // so the problem below is set in that case too.
        if (errno != EEXIST) break;
    }
    problem = OpenProblem(errno);
    name.clear();
    return File();
}

File Directory::CreateScratch(MaybeProblem& problem) {
    constexpr mode_t ScratchMode = 0600;
    // Any failure here leads to the named way below; a lasting cause, such as a directory that may
    // not be written to, fails there again and is reported from there.
    int descriptor = ::openat(Descriptor(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, ScratchMode);
    if (descriptor >= 0) return File(descriptor);
    for (int attempt = 0; attempt < CreateAttempts; ++attempt) {
        const std::string name = ".scratch-" + RandomLetters(12);
        descriptor =
            ::openat(Descriptor(), name.c_str(),
                     O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, ScratchMode);
        if (descriptor >= 0) {
            ::unlinkat(Descriptor(), name.c_str(), 0);
            return File(descriptor);
        }
        if (errno != EEXIST) break;
    }
    problem = OpenProblem(errno);
    return File();
}

bool Directory::Rename(const std::string& from, const std::string& to, MaybeProblem& problem) {
    // The kernel replaces the target in one step, so whoever opens `to` gets either the old file
    // or the new one.
    if (::renameat(Descriptor(), from.c_str(), Descriptor(), to.c_str()) == 0) return true;
    problem = SystemProblem(errno);
    return false;
}

bool Directory::Remove(const std::string& name) {
    // Without AT_REMOVEDIR this removes files and links but refuses a directory.
    return ::unlinkat(Descriptor(), name.c_str(), 0) == 0;
}

bool Directory::Sync() { return ::fsync(Descriptor()) == 0; }

EntryFacts Directory::Facts(const std::string& name) const {
    struct stat facts {};
    if (::fstatat(Descriptor(), name.c_str(), &facts, AT_SYMLINK_NOFOLLOW) != 0) return {};
    return FactsFrom(facts);
}

EntryFacts Directory::OwnFacts() const { return handle_.Facts(); }

std::uint32_t RunningUser() { return static_cast<std::uint32_t>(::geteuid()); }

std::string UserName(std::uint32_t user) {
    // Holds the strings that `entry` points to, so the name is copied into the result before it
    // goes. An entry too large for it makes the call fail, and the number is returned.
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(static_cast<uid_t>(user), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_name != nullptr)
        return found->pw_name;
    return std::to_string(user);
}

bool StandardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

// Only meaningful right after the failed call, as a later one may overwrite errno.
std::string LastErrorText() { return std::strerror(errno); }

}  // namespace platform::safe_files
