/*
 * Reads the machine's GUID from the registry and the machine's physical DNS host name.
 */
#include "platform/identity.h"

#include "base/format.h"
#include "platform/win/registry.h"
#include "platform/win/win.h"

namespace platform {

std::optional<MachineID> machineID() {
    // The 64-bit view, also from a 32-bit build: WOW64's redirected view has no MachineGuid.
    auto key = win::RegistryKey::open(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Cryptography",
                                      KEY_QUERY_VALUE | KEY_WOW64_64KEY);
    if (!key) return std::nullopt;
    auto guid = key->string(L"MachineGuid");
    if (!guid) return std::nullopt;
    const std::string text = win::narrow(*guid);
    // Surrounding whitespace is dropped, and a blank value counts as having no identity.
    const std::string_view id = base::trimSpace(text);
    if (id.empty()) return std::nullopt;
    return MachineID{std::string(id), "windows-machine-guid"};
}

base::Result<std::string> hostName() {
    DWORD chars = 0;
    // This first call only learns the size, which includes the terminating zero; the second call
    // sets chars to the length without it, and resize keeps that length.
    GetComputerNameExW(ComputerNamePhysicalDnsHostname, nullptr, &chars);
    if (chars == 0) return base::fail(win::lastError());
    std::wstring name(chars, L'\0');
    if (!GetComputerNameExW(ComputerNamePhysicalDnsHostname, name.data(), &chars))
        return base::fail(win::lastError());
    name.resize(chars);
    return win::narrow(name);
}

}  // namespace platform
