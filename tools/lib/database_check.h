// Checking a listing database as the program will read it: file lengths that do not pair up,
// records cut short, codes outside their tables, and prices or sizes no search can reach.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tools {

// Everything odd about the database whose home file holds `homeBytes` and whose index file
// holds `indexBytes`, one line per finding, file-wide findings first, then record by record.
std::vector<std::string> CheckListingFiles(std::string_view homeBytes, std::string_view indexBytes);

}  // namespace tools
