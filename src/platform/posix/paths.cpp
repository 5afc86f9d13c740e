/*
 * Finds the running executable's path by reading the /proc/self/exe link, then normalizes it
 * lexically.
 */
#include "platform/paths.h"

#include <cerrno>
#include <system_error>

namespace platform {

base::Result<std::filesystem::path> executablePath() {
    std::error_code ec;
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return base::fail(base::Error(ec.message(), ec.value()));
    return path.lexically_normal();
}

}  // namespace platform
