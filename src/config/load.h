// Reading config.yaml: the file search, defaults, environment overrides.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "config/config.h"

namespace config {

// The folder of the running executable joined with "config.yaml".
[[nodiscard]] base::Result<std::filesystem::path> Path();

using EnvLookup = std::function<std::optional<std::string>(std::string_view name)>;

struct LoadOptions {
    std::vector<std::filesystem::path> folders;  // searched in order
    EnvLookup env;
};

// Searches the executable's folder, then the working directory, with the process environment.
[[nodiscard]] base::Result<Config> Load();

[[nodiscard]] base::Result<Config> loadWith(const LoadOptions& options);

// Decodes a YAML text into a record, with overrides and defaults; `Load` without the search.
[[nodiscard]] base::Result<Config> decodeYAML(std::string_view yaml, const EnvLookup& env);

}  // namespace config
