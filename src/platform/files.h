// Whole-file writes and replacement in one step.
#pragma once

#include <filesystem>
#include <string_view>

#include "base/error.h"

namespace platform {

enum class FileAccess { OwnerOnly, WorldReadable };

// Creates or truncates the file and writes all of `data`. OwnerOnly gives mode 0600 on
// POSIX (also to an existing file); Windows files keep the folder's inherited access.
[[nodiscard]] base::Result<void> writeFile(const std::filesystem::path& path, std::string_view data,
                                           FileAccess access);

// Moves `from` onto `to`, replacing `to` in one step (rename(2), MoveFileExW).
[[nodiscard]] base::Result<void> replaceFile(const std::filesystem::path& from,
                                             const std::filesystem::path& to);

}  // namespace platform
