// Scratch directory and file writing for the fuzz targets.
#include "support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fuzzsupport {
namespace {

std::filesystem::path scratch;

void RemoveScratch() {
    // Steps out first, so that the process is not left standing in a deleted directory. Failures
    // to leave or delete go unreported.
    std::error_code error;
    std::filesystem::current_path(std::filesystem::temp_directory_path(), error);
    std::filesystem::remove_all(scratch, error);
}

}  // namespace

void EnterScratchDirectory() {
    if (!scratch.empty()) return;
    std::string pattern =
        (std::filesystem::temp_directory_path() / "kestrova-fuzz-XXXXXX").string();
    // mkdtemp replaces the X's in the string's own buffer, so after this call the pattern holds
    // the real directory name.
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::abort();
    }
    // A non-empty path marks the setup as done, so later calls return at once, and tells
    // RemoveScratch what to delete.
    scratch = pattern;
    std::filesystem::current_path(scratch);
    std::atexit(RemoveScratch);
}

void WriteFile(const std::string& name, std::string_view bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void Require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

}  // namespace fuzzsupport
