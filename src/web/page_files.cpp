// Loading the page's files from the fixed table, and finding one for a request.
#include "web/page_files.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace web {
namespace {

// The views point at string literals, which live as long as the program, so a row owns nothing.
struct PageFileRow {
    std::string_view path;
    std::string_view fileName;
    std::string_view contentType;
    bool required;
};

// The array's size is written out, so a new row needs the 6 raised too. LoadPageFiles goes through
// the rows in this order.
constexpr std::array<PageFileRow, 6> PageFileTable{{
    {"/", "index.html", "text/html; charset=utf-8", true},
    {"/kestrova-web.js", "kestrova-web.js", "text/javascript; charset=utf-8", true},
    {"/kestrova-web.css", "kestrova-web.css", "text/css; charset=utf-8", true},
    {"/xterm.js", "xterm.js", "text/javascript; charset=utf-8", true},
    {"/xterm.css", "xterm.css", "text/css; charset=utf-8", true},
    {"/DejaVuSansMono.ttf", "DejaVuSansMono.ttf", "font/ttf", false},
}};

// Far beyond any file of the page; a guard against a wrong --page-dir.
constexpr std::uintmax_t LargestPageFile = 16 * 1024 * 1024;

// Sets body only on success. A path that is missing, no regular file, over 16777216 bytes or
// impossible to open gives false, and the caller decides whether that matters.
bool ReadWholeFile(const std::filesystem::path& path, std::string& body) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return false;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > LargestPageFile) return false;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // A file that could not be opened leaves the stream failed without end of file, and is caught
    // here. An empty file passes: inserting nothing marks text as failed, not in, and body becomes
    // empty.
    if (!in.good() && !in.eof()) return false;
    body = text.str();
    return true;
}

}  // namespace

// Stops at the first required file that cannot be read. byPath then holds just the rows before it,
// so the caller must look at error before using the map.
PageFiles LoadPageFiles(const std::string& directory) {
    PageFiles files;
    for (const PageFileRow& row : PageFileTable) {
        PageFile file{std::string(row.contentType), {}};
        if (ReadWholeFile(std::filesystem::path(directory) / row.fileName, file.body)) {
            files.byPath.emplace(std::string(row.path), std::move(file));
        } else if (row.required) {
            files.error =
                "the page's file " + std::string(row.fileName) + " is not in " + directory;
            return files;
        }
    }
    return files;
}

// The pointer leads into the map, so it holds only while files lives and the entry stays. The
// map's transparent comparison lets a string_view be looked up without building a string.
const PageFile* FindPageFile(const PageFiles& files, std::string_view target) {
    // Without a question mark find gives npos and substr keeps the whole target. "/?a=1" becomes
    // "/". Nothing is decoded or normalised, so a percent-encoded spelling of a known path is not
    // found.
    const std::string_view path = target.substr(0, target.find('?'));
    const auto found = files.byPath.find(path);
    return found == files.byPath.end() ? nullptr : &found->second;
}

}  // namespace web
