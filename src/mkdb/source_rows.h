// What every source of listings is read as, whatever its format: bytes from a source, made by
// the format's reader into rows of field texts (a CSV file's rows, a feed's records under a
// header row of the column map's names), with the most of them that is kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mkdb {

// The most of a field that is kept (the rest is only counted), the most bytes kept of one row
// and the most fields kept of one row: a row of any length costs at most about a mebibyte.
inline constexpr std::size_t MostFieldBytes = 4096;
inline constexpr std::size_t MostRowBytes = 1 << 20;
inline constexpr std::size_t MostRowFields = 4096;

struct SourceField {
    std::string text;            // as the source gives it; cut when `cut`
    int line = 0;                // the line the field starts on, from 1
    std::size_t characters = 0;  // UTF-8 characters in the whole field
    bool cut = false;            // longer than what was kept
};

struct SourceRow {
    int line = 0;  // the line the row starts on
    std::vector<SourceField> fields;
    std::size_t fieldCount = 0;  // fields in the row, kept or not
};

// Fills the buffer with the next bytes: how many (0 at the end), or -1 on a read error.
using ByteSource = std::function<std::int64_t(std::span<char>)>;

// A source reading `text`.
ByteSource TextSource(std::string_view text);

}  // namespace mkdb
