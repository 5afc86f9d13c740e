/*
 * Finds the file path of the running program.
 */
#include "platform/paths.h"

#include "platform/win/win.h"

namespace platform {

base::Result<std::filesystem::path> executablePath() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return base::fail(win::lastError());
        // A result equal to the buffer size means the path was cut off. For example, a
        // 300-character path in a 260-character buffer retries with 520.
        if (n < buffer.size()) {
            buffer.resize(n);
            return std::filesystem::absolute(std::filesystem::path(buffer)).lexically_normal();
        }
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace platform
