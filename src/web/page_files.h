// The page's files, read into memory once at start: the only things kestrova-web serves over
// HTTP, found by an exact path from a fixed table, so no other file of the machine is reachable.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace web {

struct PageFile {
    std::string contentType;
    std::string body;
};

struct PageFiles {
    std::map<std::string, PageFile, std::less<>> byPath;  // "/", "/xterm.js", ...
    std::string error;  // not empty: a file the page cannot do without is missing
};

// The files of the table from `directory`. The font is optional (the page falls back to the
// browser's own monospace font); every other file must be there.
PageFiles LoadPageFiles(const std::string& directory);

// The file for a request target ("/xterm.js?v=1" is "/xterm.js"); nullptr for anything else.
const PageFile* FindPageFile(const PageFiles& files, std::string_view target);

}  // namespace web
