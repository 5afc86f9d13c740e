// The process environment, read as UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The variable's value, or nothing when it is not set.
[[nodiscard]] std::optional<std::string> getEnv(std::string_view name);

}  // namespace platform
