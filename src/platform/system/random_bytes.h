// Unguessable bytes from the kernel's random source, for secrets such as a call's token.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace platform::random_bytes {

// `count` bytes from getrandom(2) (the kernel's CSPRNG), or nothing when it cannot give them.
std::optional<std::string> ReadRandomBytes(std::size_t count);

}  // namespace platform::random_bytes
