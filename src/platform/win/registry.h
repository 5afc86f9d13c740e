// Registry keys that close with their scope, and the string values read from them.
#pragma once

#include <string>
#include <vector>

#include "base/error.h"
#include "platform/win/win.h"

namespace platform::win {

class RegistryKey {
public:
    // Takes over an open key; nullptr or INVALID_HANDLE_VALUE stand for none.
    explicit RegistryKey(HKEY key = nullptr) : key_(key) {}
    ~RegistryKey();
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;
    RegistryKey(RegistryKey&& o) noexcept : key_(o.key_) { o.key_ = nullptr; }

    // root\path with `access`; the error's OS code is the registry's (ERROR_FILE_NOT_FOUND
    // for a key that does not exist).
    [[nodiscard]] static base::Result<RegistryKey> open(HKEY root, const wchar_t* path, REGSAM access);

    [[nodiscard]] bool valid() const;

    // A REG_SZ or REG_EXPAND_SZ value (unexpanded) of at most `maxChars` UTF-16 characters,
    // without its terminating zeros.
    [[nodiscard]] base::Result<std::wstring> string(const wchar_t* name, DWORD maxChars = 32767) const;

    // The data of every REG_SZ value in the registry's order, empty ones left out.
    [[nodiscard]] base::Result<std::vector<std::wstring>> stringValues() const;

private:
    HKEY key_;
};

// An error from a registry call, which returns its code instead of setting the last error.
[[nodiscard]] base::Error registryError(LSTATUS code);

}  // namespace platform::win
