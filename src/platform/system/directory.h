// The directory layer: the files of a directory with their facts, in name order, and DOS
// wildcard matching without regard to letter case.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::directory {

struct FileFacts {
    std::string name;
    std::uint32_t size = 0;  // clamped to 4 GiB - 1
    bool directory = false;
    bool hidden = false;  // name starts with a dot
    bool regular = false;
    // Modification time, local time.
    int year = 1980;  // full year
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
};

// Entries of `path` (without "." and ".."), sorted by name byte by byte. Empty when the
// directory cannot be read.
std::vector<FileFacts> ListDirectory(const std::string& path);

// True when `path` is a directory whose entries this process may list.
bool IsReadableDirectory(const std::string& path);

// True when this process may read `path` (a directory: list it).
bool CanRead(const std::string& path);
// True when there is an entry at `path` (a link counts, wherever it leads).
bool Exists(const std::string& path);
// True when `path` leads to a regular file (not a directory, pipe, device or socket).
bool IsRegularFile(const std::string& path);

// DOS wildcard match ("*" any run, "?" one character), letters compared without case.
bool MatchesPattern(std::string_view name, std::string_view pattern);

}  // namespace platform::directory
