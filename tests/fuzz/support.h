// Shared by the fuzz targets: a private scratch directory made the current directory once per
// process, and writing a fuzz input to a file in it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzzsupport {

// Makes (once) a new directory under the system's temporary directory and enters it; removed
// again when the process ends.
void EnterScratchDirectory();

// Writes `bytes` to `name` in the current directory, replacing what was there.
void WriteFile(const std::string& name, std::string_view bytes);

// Stops the fuzzer with a report when `condition` does not hold.
void Require(bool condition, const char* what);

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace fuzzsupport
