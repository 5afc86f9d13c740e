// Where the running program lives.
#pragma once

#include <filesystem>

#include "base/error.h"

namespace platform {

// The absolute, cleaned path of the running executable.
[[nodiscard]] base::Result<std::filesystem::path> executablePath();

}  // namespace platform
