// DOS-style files over POSIX descriptors, kept in one registry of numbered open files.
#include "platform/system/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "platform/system/ascii_text.h"
#include "platform/system/directory.h"
#include "platform/system/entry_facts.h"

namespace platform::files {
namespace {

// The kind decides which calls accept a file number: ReadRecord takes Records only, ReadByte Bytes
// only, AppendText Append only. Closed marks a free slot.
enum class FileKind { Closed, Records, Bytes, Append };

struct OpenFile {
    FileKind kind = FileKind::Closed;
    // Owned by the slot from Register until CloseFile.
    int descriptor = -1;
    // Above zero for record files, as both ways of opening them check; RecordCount divides by it.
    // Zero for the other kinds.
    int recordLength = 0;
    // Byte files read through a small buffer.
    std::array<unsigned char, 512> buffer{};
    // The bytes from bufferPosition up to bufferLength are still to be handed out; when the two
    // are equal, ReadByte reads again.
    int bufferLength = 0;
    int bufferPosition = 0;
};

std::array<OpenFile, MaxOpenFiles + 1> registry;  // entry 0 unused
std::string dataDirectory = ".";

// The one check of a file number: out of range and closed both give null. The pointer leads into
// the registry itself, so changes made through it last.
OpenFile* Lookup(FileNumber file) {
    if (file < 1 || file > MaxOpenFiles) return nullptr;
    OpenFile& entry = registry[file];
    return entry.kind == FileKind::Closed ? nullptr : &entry;
}

// Takes over the descriptor in every case: when all slots are in use it closes it and returns 0,
// so callers have nothing to clean up. The lowest free number is given out, so a number kept after
// CloseFile may later mean another file.
FileNumber Register(FileKind kind, int descriptor, int recordLength) {
    for (FileNumber file = 1; file <= MaxOpenFiles; ++file) {
        if (registry[file].kind == FileKind::Closed) {
            registry[file] = OpenFile{};
            registry[file].kind = kind;
            registry[file].descriptor = descriptor;
            registry[file].recordLength = recordLength;
            return file;
        }
    }
    ::close(descriptor);
    return 0;
}

// Opened without waiting (a FIFO would wait for a writer, or a reader, for ever), then kept only
// when it is a regular file, which is read and written in the ordinary blocking way.
int KeepRegularFile(int descriptor) {
    if (descriptor < 0) return -1;
    struct stat facts {};
    // F_SETFL replaces the status flags as a set, so the present ones are read first and only
    // O_NONBLOCK is taken out; O_APPEND must survive for append files.
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (::fstat(descriptor, &facts) != 0 || !S_ISREG(facts.st_mode) || flags < 0 ||
        ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

// Opens an existing regular file read-only (never a directory, a FIFO or a device).
int OpenExistingForReading(std::string_view name) {
    const std::string resolved = ResolveName(name);
    return KeepRegularFile(::open(resolved.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
}

// One write may take only part of the text, so the loop goes on with the rest. Empty text succeeds
// without writing.
bool WriteAll(int descriptor, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(descriptor, text.data(), text.size());
        if (written < 0 && errno == EINTR) continue;
        // A write of zero bytes counts as failure too, otherwise the loop could go on for ever.
        if (written <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

void SetDataDirectory(std::string_view directory) {
    // Never left empty: DataPath looks at the last character.
    dataDirectory = directory.empty() ? "." : std::string(directory);
}

const std::string& DataDirectory() { return dataDirectory; }

std::string DataPath(std::string_view name) {
    std::string path(name);
    if (path.empty() || path.find('/') != std::string::npos || dataDirectory == ".") return path;
    // Both "data" and "data/" turn "a.txt" into "data/a.txt".
    return dataDirectory + (dataDirectory.back() == '/' ? "" : "/") + path;
}

std::string ResolveName(std::string_view name) {
    const std::string wanted(name);
    if (wanted.empty() || wanted.find('/') != std::string::npos) return wanted;
    if (::access(DataPath(wanted).c_str(), F_OK) == 0) return DataPath(wanted);
    // Reached only when the exact name is missing. The listing is sorted, so among names differing
    // only in case the first by bytes wins: "notes.txt" finds "NOTES.TXT" before "Notes.txt".
    for (const auto& entry : directory::ListDirectory(dataDirectory)) {
        if (ascii_text::SameIgnoringCase(entry.name, wanted)) return DataPath(entry.name);
    }
    // Still a usable path: OpenAppendFile creates the missing file under it.
    return DataPath(wanted);
}

FileNumber OpenRecordFile(std::string_view name, int recordLength) {
    if (recordLength <= 0) return 0;
    const int descriptor = OpenExistingForReading(name);
    if (descriptor < 0) return 0;
    return Register(FileKind::Records, descriptor, recordLength);
}

FileNumber DuplicateRecordFile(FileNumber file, int recordLength) {
    const OpenFile* entry = Lookup(file);
    if (entry == nullptr || entry->kind != FileKind::Records || recordLength <= 0) return 0;
    // The duplicate shares its file offset with the original, which does no harm because
    // ReadRecord gives pread an explicit offset. Each has its own slot and is closed separately.
    const int descriptor = ::fcntl(entry->descriptor, F_DUPFD_CLOEXEC, 0);
    if (descriptor < 0) return 0;
    return Register(FileKind::Records, descriptor, recordLength);
}

int ReadRecord(FileNumber file, std::int64_t recordNumber, std::span<char> buffer) {
    OpenFile* entry = Lookup(file);
    if (entry == nullptr || entry->kind != FileKind::Records) return 0;
    const auto length = static_cast<std::size_t>(entry->recordLength);
    // A buffer that is too short is left untouched, without even the blanks.
    if (buffer.size() < length) return 0;
    if (recordNumber < 1) {
        std::fill_n(buffer.begin(), length, ' ');
        return 0;
    }
    // Record 3 of 128 bytes starts at offset 256.
    const off_t offset = static_cast<off_t>(recordNumber - 1) * entry->recordLength;
    std::size_t total = 0;
    while (total < length) {
        const ssize_t got = ::pread(entry->descriptor, buffer.data() + total, length - total,
                                    offset + static_cast<off_t>(total));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        total += static_cast<std::size_t>(got);
    }
    // In a 300-byte file with 128-byte records, record 3 yields 44 bytes followed by 84 blanks,
    // and the result is 44. RecordCount gives 2 for the same file.
    std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(total),
              buffer.begin() + static_cast<std::ptrdiff_t>(length), ' ');
    return static_cast<int>(total);
}

std::int64_t RecordCount(FileNumber file) {
    OpenFile* entry = Lookup(file);
    if (entry == nullptr || entry->kind != FileKind::Records) return 0;
    struct stat facts {};
    if (::fstat(entry->descriptor, &facts) != 0) return 0;
    return static_cast<std::int64_t>(facts.st_size) / entry->recordLength;
}

FileNumber OpenByteFile(std::string_view name) {
    const int descriptor = OpenExistingForReading(name);
    if (descriptor < 0) return 0;
    return Register(FileKind::Bytes, descriptor, 0);
}

int ReadByte(FileNumber file) {
    OpenFile* entry = Lookup(file);
    if (entry == nullptr || entry->kind != FileKind::Bytes) return -1;
    if (entry->bufferPosition >= entry->bufferLength) {
        ssize_t got;
        do {
            got = ::read(entry->descriptor, entry->buffer.data(), entry->buffer.size());
        } while (got < 0 && errno == EINTR);
        // The buffer positions stay as they were, so a later call tries the read again.
        if (got <= 0) return -1;
        entry->bufferLength = static_cast<int>(got);
        entry->bufferPosition = 0;
    }
    // The buffer holds unsigned bytes, so a byte 0xFF comes back as 255 and cannot be taken for
    // the -1 of the end.
    return entry->buffer[static_cast<std::size_t>(entry->bufferPosition++)];
}

FileNumber OpenAppendFile(std::string_view name) {
    const std::string resolved = ResolveName(name);
    // The permissions apply only to a file created here, and the process umask narrows them.
    const int descriptor = KeepRegularFile(::open(
        resolved.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644));
    if (descriptor < 0) return 0;
    return Register(FileKind::Append, descriptor, 0);
}

bool AppendText(FileNumber file, std::string_view text) {
    OpenFile* entry = Lookup(file);
    if (entry == nullptr || entry->kind != FileKind::Append) return false;
    struct stat before {};
    // The length must be taken before writing, since it is where the file is cut back to on
    // failure.
    if (::fstat(entry->descriptor, &before) != 0) return false;
    if (WriteAll(entry->descriptor, text)) return true;
    // A partial write (a full disk): cut the file back so what was there stays whole.
    while (::ftruncate(entry->descriptor, before.st_size) != 0 && errno == EINTR) {
    }
    return false;
}

bool Exists(std::string_view name) {
    struct stat facts {};
    return ::lstat(std::string(name).c_str(), &facts) == 0;
}

EntryFacts FactsOf(std::string_view path) {
    struct stat facts {};
    if (::lstat(std::string(path).c_str(), &facts) != 0) return {};
    return FactsFrom(facts);
}

EntryFacts DataDirectoryFacts() {
    struct stat facts {};
    if (::stat(dataDirectory.c_str(), &facts) != 0) return {};
    return FactsFrom(facts);
}

EntryFacts FactsOfOpenFile(FileNumber file) {
    const OpenFile* entry = Lookup(file);
    struct stat facts {};
    if (entry == nullptr || ::fstat(entry->descriptor, &facts) != 0) return {};
    return FactsFrom(facts);
}

std::uint32_t RunningUser() { return static_cast<std::uint32_t>(::geteuid()); }

void Pause(int milliseconds) {
    // 1500 becomes 1 second and 500000000 nanoseconds. When a signal interrupts the sleep,
    // nanosleep stores the time remaining in the same variable, so the loop sleeps only the rest.
    timespec left{milliseconds / 1000, (milliseconds % 1000) * 1000L * 1000L};
    while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

bool IsOpen(FileNumber file) { return Lookup(file) != nullptr; }

bool CloseFile(FileNumber file) {
    OpenFile* entry = Lookup(file);
    if (entry == nullptr) return true;
    // Copied out first because resetting the slot wipes it. The slot is free again even when close
    // reports an error.
    const int descriptor = entry->descriptor;
    *entry = OpenFile{};
    return ::close(descriptor) == 0;
}

void CloseAllFiles() {
    // Numbers not in use need no check, since CloseFile does nothing for them. Close errors are
    // not passed on from here.
    for (FileNumber file = 1; file <= MaxOpenFiles; ++file) CloseFile(file);
}

int OpenFileCount() {
    return static_cast<int>(std::count_if(registry.begin() + 1, registry.end(), [](const auto& e) {
        return e.kind != FileKind::Closed;
    }));
}

}  // namespace platform::files
