/*
 * Writes a whole buffer to a file, creating or truncating it with a mode set by the access level,
 * and renames one file over another. Each failure returns the OS error text with its errno, and a
 * failing step closes the descriptor first.
 */
#include "platform/files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

base::Error osError(int code) { return base::Error(std::strerror(code), code); }

}  // namespace

base::Result<void> writeFile(const std::filesystem::path& path, std::string_view data,
                             FileAccess access) {
    // 0600 lets only the owner read and write; 0644 also lets group and others read.
    const mode_t mode = access == FileAccess::OwnerOnly ? 0600 : 0644;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) return base::fail(osError(errno));
    // An existing file keeps its old mode through O_CREAT; a secret must not stay readable.
    if (access == FileAccess::OwnerOnly && ::fchmod(fd, mode) != 0) {
        // errno is saved before close(2), which may overwrite it.
        const int err = errno;
        ::close(fd);
        return base::fail(osError(err));
    }
    size_t written = 0;
    while (written < data.size()) {
        const ssize_t n = ::write(fd, data.data() + written, data.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int err = errno;
            ::close(fd);
            return base::fail(osError(err));
        }
        // write may take only part of the buffer; the loop resumes at the first unsent byte.
        written += static_cast<size_t>(n);
    }
    // close can report a delayed write error, so its failure fails the whole write.
    if (::close(fd) != 0) return base::fail(osError(errno));
    return {};
}

base::Result<void> replaceFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    // rename replaces `to` in one step when both paths lie on the same file system.
    if (::rename(from.c_str(), to.c_str()) != 0) return base::fail(osError(errno));
    return {};
}

}  // namespace platform
