/*
 * Opens registry keys and reads their string values. It strips terminating zeros and tolerates
 * values that grow between the size query and the read. RegistryKey closes its handle when
 * destroyed.
 */
#include "platform/win/registry.h"

#include <algorithm>

namespace platform::win {
namespace {

// Registry strings may or may not carry their terminating zero; neither is part of the text.
std::wstring fromData(const wchar_t* data, size_t bytes) {
    // An odd trailing byte is dropped. For example, "COM3" stored with its zero is 10 bytes, which
    // is 5 characters and becomes "COM3".
    std::wstring text(data, bytes / sizeof(wchar_t));
    while (!text.empty() && text.back() == L'\0') text.pop_back();
    return text;
}

// REG_EXPAND_SZ text is returned as stored, without expansion.
bool isString(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ; }

}  // namespace

base::Error registryError(LSTATUS code) {
    // The status is kept as the error's code, so callers such as serialCommPorts can test it for
    // ERROR_FILE_NOT_FOUND.
    return base::Error(errorText(static_cast<DWORD>(code)), static_cast<int>(code));
}

RegistryKey::~RegistryKey() {
    if (valid()) RegCloseKey(key_);
}

bool RegistryKey::valid() const {
    // A null handle and INVALID_HANDLE_VALUE, which SetupDiOpenDevRegKey returns on failure, both
    // count as not open.
    return key_ != nullptr && key_ != reinterpret_cast<HKEY>(INVALID_HANDLE_VALUE);
}

base::Result<RegistryKey> RegistryKey::open(HKEY root, const wchar_t* path, REGSAM access) {
    HKEY key = nullptr;
    const LSTATUS status = RegOpenKeyExW(root, path, 0, access, &key);
    if (status != ERROR_SUCCESS) return base::fail(registryError(status));
    return RegistryKey(key);
}

base::Result<std::wstring> RegistryKey::string(const wchar_t* name, DWORD maxChars) const {
    std::wstring buffer(maxChars, L'\0');
    DWORD type = 0;
    // A value longer than maxChars fails with ERROR_MORE_DATA rather than being cut short.
    DWORD bytes = maxChars * sizeof(wchar_t);
    const LSTATUS status = RegQueryValueExW(key_, name, nullptr, &type,
                                            reinterpret_cast<BYTE*>(buffer.data()), &bytes);
    if (status != ERROR_SUCCESS) return base::fail(registryError(status));
    if (!isString(type)) return base::fail(registryError(ERROR_INVALID_DATATYPE));
    return fromData(buffer.data(), bytes);
}

base::Result<std::vector<std::wstring>> RegistryKey::stringValues() const {
    DWORD maxName = 0;
    DWORD maxData = 0;
    LSTATUS status = RegQueryInfoKeyW(key_, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                      nullptr, &maxName, &maxData, nullptr, nullptr);
    if (status != ERROR_SUCCESS) return base::fail(registryError(status));
    std::vector<std::wstring> values;
    std::wstring name;
    std::wstring data;
    int regrown = 0;
    for (DWORD index = 0;;) {
        name.assign(maxName + 1, L'\0');
        // maxName excludes the terminator and maxData is in bytes, so each buffer gets one spare
        // character.
        data.assign(maxData / sizeof(wchar_t) + 1, L'\0');
        DWORD nameChars = maxName + 1;
        DWORD bytes = static_cast<DWORD>(data.size() * sizeof(wchar_t));
        DWORD type = 0;
        status = RegEnumValueW(key_, index, name.data(), &nameChars, nullptr, &type,
                               reinterpret_cast<BYTE*>(data.data()), &bytes);
        if (status == ERROR_NO_MORE_ITEMS) return values;
        // A value grew since the sizes were asked: ask again and read the same one.
        if (status == ERROR_MORE_DATA && ++regrown <= 8) {
            maxName = std::max<DWORD>(maxName * 2, 256);
            maxData = std::max<DWORD>(maxData * 2, 1024);
            continue;
        }
        if (status != ERROR_SUCCESS) return base::fail(registryError(status));
        // Only REG_SZ data is collected; other types and empty strings are skipped.
        if (type == REG_SZ) {
            std::wstring text = fromData(data.data(), bytes);
            if (!text.empty()) values.push_back(std::move(text));
        }
        ++index;
    }
}

}  // namespace platform::win
