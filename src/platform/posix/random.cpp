/*
 * Fills a buffer with random bytes from getrandom(2), repeating until every byte is written.
 */
#include "platform/random.h"

#include <cerrno>
#include <cstring>
#include <sys/random.h>

namespace platform {

base::Result<void> randomBytes(std::span<uint8_t> out) {
    size_t filled = 0;
    while (filled < out.size()) {
        const ssize_t n = ::getrandom(out.data() + filled, out.size() - filled, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return base::fail(base::Error(std::strerror(errno), errno));
        // getrandom may return fewer bytes than asked, so the loop resumes at the next unfilled
        // byte.
        filled += static_cast<size_t>(n);
    }
    return {};
}

}  // namespace platform
