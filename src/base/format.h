// Small text helpers shared by every layer: Go-style quoting, trimming, case folding.
#pragma once

#include <string>
#include <string_view>

namespace base {

// Double-quoted text with backslash escapes, as Go's %q writes it: printable UTF-8 stays,
// control characters and invalid bytes are escaped, so a Windows path shows "C:\\x".
[[nodiscard]] std::string quote(std::string_view text);

// Removes leading and trailing ASCII white space (space, \t, \n, \v, \f, \r).
[[nodiscard]] std::string_view trimSpace(std::string_view text);

[[nodiscard]] std::string toLower(std::string_view text);
[[nodiscard]] std::string toUpper(std::string_view text);

// ASCII case-insensitive equality, the folding used for JSON and YAML keys.
[[nodiscard]] bool equalFold(std::string_view a, std::string_view b);

}  // namespace base
