// The page's files, read into memory once at start: the only things kestrova-web serves over
// HTTP, found by an exact path from a fixed table, so no other file of the machine is reachable.
// Each is served in the encoding the browser takes (precompressed at build time), with a strong
// validator, and kept by the browser for good when asked for by its version.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "platform/system/problem.h"

namespace web {

struct PageFile {
    std::string contentType;
    std::string body;
    std::string gzipBody;    // empty: no .gz beside the file
    std::string brotliBody;  // empty: no .br beside the file
    std::string version;     // the body's hash, as the page's names carry it ("?v=...")
};

struct PageFiles {
    std::map<std::string, PageFile, std::less<>> byPath;  // "/", "/xterm.js", ...
    platform::MaybeProblem problem;  // Missing: a file the page cannot do without
};

// The files of the table from `directory`. The font is optional (the page falls back to the
// browser's own monospace font); every other file must be there.
PageFiles LoadPageFiles(const std::string& directory);

// The file for a request target ("/xterm.js?v=1" is "/xterm.js"); nullptr for anything else.
const PageFile* FindPageFile(const PageFiles& files, std::string_view target);

// The version of a body: 64-bit FNV-1a in 16 hexadecimal digits (tools/web_page.py's too).
std::string PageVersion(std::string_view body);

// How one request for a page file is answered.
struct PageAnswer {
    bool notModified = false;     // 304: the browser's copy (If-None-Match) is this one
    std::string_view body;        // what is sent (nothing for a 304)
    std::string_view encoding;    // Content-Encoding: "br", "gzip", or "" for none
    std::string etag;             // a strong validator of this body in this encoding
    std::string_view cacheControl;
};

// The answer to a GET of `target` for `file`, given the request's Accept-Encoding and
// If-None-Match. A target carrying the file's own version (?v=) may be kept for good; anything
// else (the page itself, an old or missing version) is revalidated on every use.
PageAnswer AnswerPageRequest(const PageFile& file, std::string_view target,
                             std::string_view acceptEncoding, std::string_view ifNoneMatch);

}  // namespace web
