// Writing YAML text scalars so that any YAML reader gives back the same text.
#pragma once

#include <string>
#include <string_view>

namespace config {

// The scalar as it should stand after "key: ": plain where no YAML 1.1 or 1.2 reader
// would take it for anything but this text, otherwise double-quoted with escapes.
[[nodiscard]] std::string yamlScalar(std::string_view text);

}  // namespace config
