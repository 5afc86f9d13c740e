/*
 * Reads one environment variable as an owned copy, or no value when it is unset.
 */
#include "platform/environment.h"

#include <cstdlib>
#include <string>

namespace platform {

std::optional<std::string> getEnv(std::string_view name) {
    // getenv needs a null-terminated name, which a string_view does not promise.
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

}  // namespace platform
