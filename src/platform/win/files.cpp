/*
 * Writes and replaces files with the Win32 file API.
 */
#include "platform/files.h"

#include "platform/win/win.h"

namespace platform {

base::Result<void> writeFile(const std::filesystem::path& path, std::string_view data, FileAccess) {
    // Share mode 0 keeps others from opening the file while it is written, and CREATE_ALWAYS
    // creates the file or truncates an existing one.
    win::Handle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return base::fail(win::lastError());
    size_t written = 0;
    while (written < data.size()) {
        DWORD n = 0;
        // WriteFile takes a DWORD length, so data goes out in pieces of at most 1 GiB, and a short
        // write carries on from `written`.
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(data.size() - written, 1 << 30));
        if (!WriteFile(file.get(), data.data() + written, chunk, &n, nullptr))
            return base::fail(win::lastError());
        written += n;
    }
    return {};
}

base::Result<void> replaceFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    // MOVEFILE_REPLACE_EXISTING lets the move overwrite `to` when it already exists.
    if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING))
        return base::fail(win::lastError());
    return {};
}

}  // namespace platform
