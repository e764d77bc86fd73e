// A source of bytes reading a text, for small texts and the tests.
#include "mkdb/source_rows.h"

#include <algorithm>
#include <cstring>

namespace mkdb {

ByteSource TextSource(std::string_view text) {
    return [text](std::span<char> buffer) mutable -> std::int64_t {
        const std::size_t count = std::min(buffer.size(), text.size());
        std::memcpy(buffer.data(), text.data(), count);
        text.remove_prefix(count);
        return static_cast<std::int64_t>(count);
    };
}

}  // namespace mkdb
