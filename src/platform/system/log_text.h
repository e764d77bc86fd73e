// Bytes from outside (a caller's name, a browser's header, a path) as one line of a log shows
// them: printable ASCII, so nothing written into a log can start a line or move a terminal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::log_text {

enum class Quotes { Escaped, Kept };

// `text` with printable ASCII as it is, except that \ (and with Quotes::Escaped also ") gets a
// \ in front; every other byte as \xHH. At most `longest` bytes of `text` are shown; "..."
// marks a cut.
std::string Escaped(std::string_view text, std::size_t longest, Quotes quotes);

}  // namespace platform::log_text
