// Checking a listing database as the program will read it: file lengths that do not pair up,
// records cut short, codes outside their tables, and prices or sizes no search can reach.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mkdb {

// A file the check reads record by record: its size, and a reader of the bytes at an offset
// (false when they cannot be read).
struct CheckedFile {
    std::int64_t size = 0;
    std::function<bool(std::int64_t offset, std::span<char> bytes)> read;
};

// Everything odd about the database of these two files, as below, read record by record.
std::vector<std::string> CheckListingFiles(const CheckedFile& home, const CheckedFile& index);

// Everything odd about the database whose home file holds `homeBytes` and whose index file
// holds `indexBytes`, one line per finding, file-wide findings first, then record by record.
std::vector<std::string> CheckListingFiles(std::string_view homeBytes, std::string_view indexBytes);

}  // namespace mkdb
