// UTF-8 text for file paths, the same spelling on both targets.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace base {

[[nodiscard]] inline std::string utf8(const std::filesystem::path& p) {
    const std::u8string u = p.u8string();
    return std::string(u.begin(), u.end());
}

[[nodiscard]] inline std::filesystem::path pathFromUtf8(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

}  // namespace base
