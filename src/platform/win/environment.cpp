/*
 * Reads an environment variable through the wide-character API and returns it as a narrow string.
 */
#include "platform/environment.h"

#include "platform/win/win.h"

namespace platform {

std::optional<std::string> getEnv(std::string_view name) {
    const std::wstring wname = win::wide(name);
    const DWORD n = GetEnvironmentVariableW(wname.c_str(), nullptr, 0);
    // Zero with ERROR_ENVVAR_NOT_FOUND means the variable is missing; a zero with any other error
    // yields an empty string.
    if (n == 0) {
        if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
        return std::string();
    }
    std::wstring value(n, L'\0');
    const DWORD got = GetEnvironmentVariableW(wname.c_str(), value.data(), n);
    // n counted the terminating zero and got does not, so resize drops it.
    value.resize(got);
    return win::narrow(value);
}

}  // namespace platform
