// The environment through getenv.
#include "platform/system/environment.h"

#include <cstdlib>

namespace platform::environment {

// Copies the value out, so later environment changes cannot alter it; a variable set to nothing
// yields an empty string.
std::optional<std::string> Value(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

}  // namespace platform::environment
