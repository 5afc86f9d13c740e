// Writing config.yaml back: validated, completed, replaced in one step.
#pragma once

#include <filesystem>
#include <string>

#include "base/error.h"
#include "config/config.h"

namespace config {

// The four comment lines that open every saved file.
extern const std::string_view kSavedHeader;

// Validates, fills defaults (in place) and writes the record to `Path()`.
[[nodiscard]] base::Result<void> Save(Config& cfg);

// The same, to an explicit file; the temporary file is that path with ".tmp" appended.
[[nodiscard]] base::Result<void> saveTo(Config& cfg, const std::filesystem::path& path);

// The YAML document as it is saved (without the header).
[[nodiscard]] std::string toYAML(const Config& cfg);

}  // namespace config
