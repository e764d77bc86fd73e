// Directory listing over opendir/readdir, and DOS wildcard matching without regard to case.
#include "platform/system/directory.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <limits>

#include "platform/system/ascii_text.h"

namespace platform::directory {

using platform::ascii_text::LowerAscii;

namespace {

// A failed stat still yields an entry: it keeps its name and hidden flag, and the other fields
// stay at their defaults, so it is neither directory nor regular. A link is described by what it
// leads to.
FileFacts FactsOf(const std::string& directoryPath, const std::string& name) {
    FileFacts facts;
    facts.name = name;
    facts.hidden = !name.empty() && name[0] == '.';
    struct stat status {};
    const std::string path = directoryPath + "/" + name;
    if (::stat(path.c_str(), &status) != 0) return facts;
    facts.directory = S_ISDIR(status.st_mode);
    facts.regular = S_ISREG(status.st_mode);
    // Clamped before narrowing, because a plain cast would wrap: a 5 GiB file would show as 1 GiB,
    // and here shows as 4294967295.
    const auto largest = static_cast<off_t>(std::numeric_limits<std::uint32_t>::max());
    facts.size = static_cast<std::uint32_t>(std::clamp<off_t>(status.st_size, 0, largest));
    std::tm local{};
    const std::time_t modified = status.st_mtime;
    if (localtime_r(&modified, &local) != nullptr) {
        facts.year = local.tm_year + 1900;
        facts.month = local.tm_mon + 1;
        facts.day = local.tm_mday;
        facts.hour = local.tm_hour;
        facts.minute = local.tm_min;
    }
    return facts;
}

}  // namespace

std::vector<FileFacts> ListDirectory(const std::string& path) {
    std::vector<FileFacts> entries;
    DIR* handle = ::opendir(path.c_str());
    if (handle == nullptr) return entries;
    while (const dirent* item = ::readdir(handle)) {
        const std::string name = item->d_name;
        if (name == "." || name == "..") continue;
        entries.push_back(FactsOf(path, name));
    }
    ::closedir(handle);
    // The system returns entries in no particular order. Capitals sort before small letters, so
    // "B.TXT" precedes "a.txt".
    std::sort(entries.begin(), entries.end(),
              [](const FileFacts& a, const FileFacts& b) { return a.name < b.name; });
    return entries;
}

bool IsReadableDirectory(const std::string& path) {
    struct stat status {};
    // Read permission lets the names be listed; search permission is needed as well to stat the
    // entries, as FactsOf does.
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
           ::access(path.c_str(), R_OK | X_OK) == 0;
}

bool MatchesPattern(std::string_view name, std::string_view pattern) {
    // Iterative glob with backtracking to the last "*".
    std::size_t n = 0, p = 0, starPattern = std::string_view::npos, starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() &&
            (pattern[p] == '?' || LowerAscii(pattern[p]) == LowerAscii(name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            // The star starts out matching an empty run. Both positions are kept so that a later
            // mismatch can lengthen it.
            starPattern = p++;
            starName = n;
        } else if (starPattern != std::string_view::npos) {
            // Gives the last star one more character and tries the rest again. For "abcbd" against
            // "a*bd", the first "b" fails at "c", so the star grows to "bc" and "bd" then matches.
            p = starPattern + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // Pattern left over needs more characters: an empty name matches "*" but not "?".
    return p == pattern.size();
}

bool CanRead(const std::string& path) { return ::access(path.c_str(), R_OK) == 0; }

bool Exists(const std::string& path) {
    struct stat facts {};
    return ::lstat(path.c_str(), &facts) == 0;
}

bool IsRegularFile(const std::string& path) {
    struct stat facts {};
    return ::stat(path.c_str(), &facts) == 0 && S_ISREG(facts.st_mode);
}

}  // namespace platform::directory
