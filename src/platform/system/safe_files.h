// Files that other users may tamper with: reading only regular files without ever blocking on a
// FIFO or device, new files created under unpredictable names that never follow a planted link,
// renames within one open directory, and what a file is and whose.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/system/entry_facts.h"
#include "platform/system/problem.h"

namespace platform::safe_files {

// An open file, closed when the object goes.
class File {
  public:
    File() = default;
    explicit File(int descriptor) : descriptor_(descriptor) {}
    ~File();
    File(File&& other) noexcept : descriptor_(other.Release()) {}
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool IsOpen() const { return descriptor_ >= 0; }
    // Bytes read into `buffer` (up to its size): 0 at the end of the file, -1 on an error.
    std::int64_t Read(std::span<char> buffer);
    // The same at `offset`, without moving the file position.
    std::int64_t ReadAt(std::int64_t offset, std::span<char> buffer) const;
    bool WriteAll(std::string_view bytes);
    bool WriteAt(std::int64_t offset, std::string_view bytes);
    // Waits until what was written is on the disk.
    bool Sync();
    // The file's size in bytes, -1 when it cannot be told.
    std::int64_t Size() const;
    // Its permission bits (0600 for a file only its owner may read or write), -1 when they
    // cannot be told.
    int Permissions() const;
    // Sets its permission bits (of 0777); false when they cannot be set.
    bool SetPermissions(int permissions);
    // What the open file is (nothing present when that cannot be told).
    EntryFacts Facts() const;
    // Closes the file; false when closing reported an error (data not stored).
    bool Close();

  private:
    friend class Directory;
    int Release() {
        const int descriptor = descriptor_;
        descriptor_ = -1;
        return descriptor;
    }
    int descriptor_ = -1;
};

// A file opened for reading, or why it was not.
struct OpenedFile {
    File file;
    std::int64_t size = 0;
    MaybeProblem problem;  // none when opened: "no such file", "not a regular file (a FIFO)", ...
};

// Opens an existing file for reading. The open never blocks (a FIFO or a device is opened
// non-blocking and then refused): only a regular file is kept, in blocking mode again.
OpenedFile OpenForReading(const std::string& path);

// What a name in a directory is, without following a link.
enum class EntryKind { Missing, Regular, Directory, Link, Other };

// An open directory: every name is taken relative to it, so the directory cannot be swapped
// for another between two steps.
class Directory {
  public:
    Directory() = default;
    // Opens `path` (which must be a directory); `problem` says why not.
    static Directory Open(const std::string& path, MaybeProblem& problem);

    bool IsOpen() const { return handle_.IsOpen(); }
    // The names of its entries (without "." and ".."), in no particular order.
    std::vector<std::string> Names() const;
    EntryKind Kind(const std::string& name) const;
    // What the name is, for messages: "a FIFO", "a character device", "a symbolic link", ...
    std::string KindText(const std::string& name) const;
    // The permission bits of the entry itself (a link is not followed), -1 when it is missing.
    int Permissions(const std::string& name) const;
    OpenedFile OpenForReading(const std::string& name) const;
    // A new file named `prefix` and twelve random letters and digits, made with O_EXCL and
    // O_NOFOLLOW (never an existing name, never through a link), mode 0644 less the umask.
    // Its name goes to `name`; not open when it cannot be made (`problem` says why).
    File CreateUnique(std::string_view prefix, std::string& name, MaybeProblem& problem);
    // Renames within the directory, replacing `to` (a link at `to` is replaced, not followed).
    bool Rename(const std::string& from, const std::string& to, MaybeProblem& problem);
    bool Remove(const std::string& name);
    // A new file open for reading and writing that has no name in the directory (and so goes
    // with its last descriptor): made unnamed where the file system can, else made like
    // CreateUnique with mode 0600 and its name removed at once.
    File CreateScratch(MaybeProblem& problem);
    // Waits until the directory's entries (new names, renames) are on the disk.
    bool Sync();
    // What `name` is, without following a link; what the directory itself is.
    EntryFacts Facts(const std::string& name) const;
    EntryFacts OwnFacts() const;

  private:
    friend class BuildLock;
    explicit Directory(File handle) : handle_(std::move(handle)) {}
    int Descriptor() const { return handle_.descriptor_; }
    File handle_;
};

// Whether standard error is a terminal (where a progress line may be redrawn in place).
bool StandardErrorIsTerminal();

// The user the program runs as (its effective user).
std::uint32_t RunningUser();
// The name of user `user`, or its number when it has none.
std::string UserName(std::uint32_t user);

// The system's text for the last error, for messages.
std::string LastErrorText();

}  // namespace platform::safe_files
