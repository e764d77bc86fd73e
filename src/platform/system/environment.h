// The process environment, read once where a setting depends on it (NO_COLOR, TERM).
#pragma once

#include <optional>
#include <string>

namespace platform::environment {

// The variable's value; nothing when it is not set.
std::optional<std::string> Value(const std::string& name);

}  // namespace platform::environment
