/*
 * Lists serial COM ports on Windows, preferring a SetupAPI walk that adds USB identity and falling
 * back to the registry's SERIALCOMM list. The SetupAPI and configuration-manager functions are
 * loaded once into a shared table, and walkPortDevices refuses to run if any of them is missing.
 * For each class GUID named "Ports", appendPorts enumerates the present devices and keeps those
 * whose PortName starts with "COM". It fills their identity from the instance identifiers and the
 * friendly name. A failure anywhere in the walk makes listSerialPorts use the registry list
 * instead.
 */
#include "platform/win/com_ports.h"

#include <optional>

#include "platform/instance_id.h"
#include "platform/win/dll.h"
#include "platform/win/registry.h"
#include "platform/win/win.h"

#include <cfgmgr32.h>
#include <setupapi.h>

namespace platform {
namespace {

// PortName is read into a buffer of this many UTF-16 characters.
constexpr DWORD kPortNameChars = 1024;

struct DeviceSetup {
    // Each pointer is null until it is resolved. When loadError is non-zero, walkPortDevices calls
    // none of them.
    decltype(&SetupDiClassGuidsFromNameW) classGuidsFromName = nullptr;
    decltype(&SetupDiGetClassDevsW) getClassDevs = nullptr;
    decltype(&SetupDiEnumDeviceInfo) enumDeviceInfo = nullptr;
    decltype(&SetupDiOpenDevRegKey) openDevRegKey = nullptr;
    decltype(&SetupDiGetDeviceInstanceIdW) getInstanceID = nullptr;
    decltype(&SetupDiGetDeviceRegistryPropertyW) getRegistryProperty = nullptr;
    decltype(&SetupDiDestroyDeviceInfoList) destroyInfoList = nullptr;
    decltype(&CM_Get_Parent) getParent = nullptr;
    decltype(&CM_Get_Device_ID_Size) getIDSize = nullptr;
    decltype(&CM_Get_Device_IDW) getID = nullptr;
    // Holds the first failure's code, either from loading a library or from the first export that
    // could not be resolved.
    DWORD loadError = 0;
};

// Resolved once per process at the first listing; the libraries stay loaded.
const DeviceSetup& deviceSetup() {
    // Initialised once even when first callers run concurrently, as C++ guarantees for
    // function-local statics.
    static const DeviceSetup api = [] {
        DeviceSetup d;
        HMODULE setupapi = win::loadSystemLibrary(L"setupapi.dll");
        HMODULE cfgmgr = win::loadSystemLibrary(L"cfgmgr32.dll");
        // If either library is missing, nothing is resolved, and the load's error code marks the
        // whole table unusable.
        if (setupapi == nullptr || cfgmgr == nullptr) {
            d.loadError = GetLastError();
            return d;
        }
        win::resolve(setupapi, "SetupDiClassGuidsFromNameW", d.classGuidsFromName, d.loadError);
        win::resolve(setupapi, "SetupDiGetClassDevsW", d.getClassDevs, d.loadError);
        win::resolve(setupapi, "SetupDiEnumDeviceInfo", d.enumDeviceInfo, d.loadError);
        win::resolve(setupapi, "SetupDiOpenDevRegKey", d.openDevRegKey, d.loadError);
        win::resolve(setupapi, "SetupDiGetDeviceInstanceIdW", d.getInstanceID, d.loadError);
        win::resolve(setupapi, "SetupDiGetDeviceRegistryPropertyW", d.getRegistryProperty, d.loadError);
        win::resolve(setupapi, "SetupDiDestroyDeviceInfoList", d.destroyInfoList, d.loadError);
        win::resolve(cfgmgr, "CM_Get_Parent", d.getParent, d.loadError);
        win::resolve(cfgmgr, "CM_Get_Device_ID_Size", d.getIDSize, d.loadError);
        win::resolve(cfgmgr, "CM_Get_Device_IDW", d.getID, d.loadError);
        return d;
    }();
    return api;
}

// The present devices of one setup class, released with the scope.
class DeviceSet {
public:
    // Takes ownership of the set. api must outlive it, since the destructor calls through it.
    DeviceSet(const DeviceSetup& api, HDEVINFO set) : api_(api), set_(set) {}
    ~DeviceSet() {
        if (valid()) api_.destroyInfoList(set_);
    }
    DeviceSet(const DeviceSet&) = delete;
    DeviceSet& operator=(const DeviceSet&) = delete;

    // SetupDiGetClassDevsW returns INVALID_HANDLE_VALUE on failure, and such a set is never
    // destroyed.
    [[nodiscard]] bool valid() const { return set_ != INVALID_HANDLE_VALUE; }
    [[nodiscard]] HDEVINFO get() const { return set_; }

private:
    const DeviceSetup& api_;
    HDEVINFO set_;
};

// Bundles what the per-device helpers need: the function table, the set and the device's entry in
// it.
struct Device {
    const DeviceSetup& api;
    HDEVINFO set;
    SP_DEVINFO_DATA data;
};

base::Result<std::vector<GUID>> portsClasses(const DeviceSetup& api) {
    // Starts with room for 4 GUIDs; when more are needed, the vector is resized to `needed` and
    // the call is repeated.
    std::vector<GUID> guids(4);
    DWORD needed = 0;
    while (!api.classGuidsFromName(L"Ports", guids.data(), static_cast<DWORD>(guids.size()), &needed)) {
        // An insufficient-buffer error that asks for no more room than there is would loop
        // forever, so it fails instead.
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed <= guids.size())
            return base::fail(win::lastError());
        guids.resize(needed);
    }
    // needed is the count actually written, so a single Ports class leaves one GUID. No class
    // leaves an empty list and so no devices.
    guids.resize(std::min<size_t>(needed, guids.size()));
    return guids;
}

// The port's name from its hardware key; nothing when there is none to read.
std::optional<std::string> portName(Device& d) {
    // Opens the device's hardware key (DIREG_DEV); appendPorts skips a device without one, or
    // without a string PortName.
    win::RegistryKey key(d.api.openDevRegKey(d.set, &d.data, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ));
    if (!key.valid()) return std::nullopt;
    auto name = key.string(L"PortName", kPortNameChars);
    if (!name) return std::nullopt;
    return win::narrow(*name);
}

base::Result<std::string> instanceID(Device& d) {
    // needed counts characters including the terminating zero, and wcsnlen afterwards trims the
    // zeros that follow the text.
    std::wstring id(MAX_DEVICE_ID_LEN, L'\0');
    DWORD needed = 0;
    while (!d.api.getInstanceID(d.set, &d.data, id.data(), static_cast<DWORD>(id.size()), &needed)) {
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed <= id.size())
            return base::fail(win::lastError());
        id.resize(needed);
    }
    id.resize(wcsnlen(id.data(), id.size()));
    return win::narrow(id);
}

// The parent device's instance identifier, or "" when it cannot be read.
std::string parentInstanceID(const Device& d) {
    DEVINST parent = 0;
    ULONG chars = 0;
    // Any failed step yields an empty identifier rather than an error.
    if (d.api.getParent(&parent, d.data.DevInst, 0) != CR_SUCCESS) return {};
    if (d.api.getIDSize(&chars, parent, 0) != CR_SUCCESS) return {};
    // The reported size excludes the terminating zero, hence one more character.
    std::wstring id(chars + 1, L'\0');
    if (d.api.getID(parent, id.data(), chars + 1, 0) != CR_SUCCESS) return {};
    id.resize(wcsnlen(id.data(), id.size()));
    return win::narrow(id);
}

// The name the device manager shows ("Prolific USB-to-Serial Comm Port (COM3)"), or "".
std::string friendlyName(Device& d) {
    std::wstring name(256, L'\0');
    DWORD type = 0;
    DWORD needed = 0;
    for (;;) {
        // The property API counts in bytes. For example, 256 characters give 512 bytes, and a need
        // of 600 bytes grows the buffer to 301 characters.
        const auto bytes = static_cast<DWORD>(name.size() * sizeof(wchar_t));
        if (d.api.getRegistryProperty(d.set, &d.data, SPDRP_FRIENDLYNAME, &type,
                                      reinterpret_cast<BYTE*>(name.data()), bytes, &needed))
            break;
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed <= bytes) return {};
        name.resize(needed / sizeof(wchar_t) + 1);
    }
    name.resize(wcsnlen(name.data(), name.size()));
    return win::narrow(name);
}

base::Result<void> appendPorts(const DeviceSetup& api, const GUID& guid, std::vector<SerialPortInfo>& ports) {
    // DIGCF_PRESENT limits the set to devices that are currently attached.
    DeviceSet set(api, api.getClassDevs(&guid, nullptr, nullptr, DIGCF_PRESENT));
    if (!set.valid()) return base::fail(win::lastError());
    for (DWORD index = 0;; ++index) {
        Device d{api, set.get(), {}};
        // cbSize must be set before each SetupDiEnumDeviceInfo call, or the call fails.
        d.data.cbSize = sizeof d.data;
        // Indices run from 0 until ERROR_NO_MORE_ITEMS, which ends this class normally.
        if (!api.enumDeviceInfo(set.get(), index, &d.data)) {
            if (GetLastError() == ERROR_NO_MORE_ITEMS) return {};
            return base::fail(win::lastError());
        }
        // Printer ports (LPT1) and the like share the class; only COM ports are serial.
        const std::optional<std::string> name = portName(d);
        if (!name || !name->starts_with("COM")) continue;
        SerialPortInfo port;
        port.port = *name;
        // A failed instance identifier fails the whole walk, and listSerialPorts then falls back
        // to the registry list.
        const std::string id = TRY(instanceID(d));
        // The parent's identifier is passed as a function, so it is read only if portIdentity
        // calls it.
        if (auto usb = portIdentity(id, [&d] { return parentInstanceID(d); })) {
            port.isUSB = true;
            port.vendorID = usb->vendorID;
            port.productID = usb->productID;
            port.serialNumber = usb->serialNumber;
        }
        port.product = friendlyName(d);
        ports.push_back(std::move(port));
    }
}

}  // namespace

namespace win {

base::Result<std::vector<SerialPortInfo>> walkPortDevices() {
    const DeviceSetup& api = deviceSetup();
    // The load error's text is kept, without its code.
    if (api.loadError != 0) return base::fail(base::Error(win::errorText(api.loadError)));
    std::vector<SerialPortInfo> ports;
    // All classes append to one list in the system's order, and the first class that fails ends
    // the walk.
    for (const GUID& guid : TRY(portsClasses(api))) TRY(appendPorts(api, guid, ports));
    return ports;
}

base::Result<std::vector<SerialPortInfo>> serialCommPorts() {
    auto key = win::RegistryKey::open(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", KEY_READ);
    // A missing key means there are no serial ports, not an error.
    if (!key && key.error().osCode() == ERROR_FILE_NOT_FOUND) return std::vector<SerialPortInfo>{};
    if (!key) return base::fail(std::move(key).error());
    std::vector<SerialPortInfo> ports;
    // stringValues returns each value's string data, so the port names come from the data, not
    // from the value names.
    for (const std::wstring& name : TRY(key->stringValues())) {
        SerialPortInfo port;
        port.port = win::narrow(name);
        ports.push_back(std::move(port));
    }
    return ports;
}

}  // namespace win

base::Result<std::vector<SerialPortInfo>> listSerialPorts() {
    // The device walk gives USB identities; when any part of it fails the registry's plain
    // list still names the ports.
    if (auto ports = win::walkPortDevices()) return ports;
    // The walk's error is dropped; only a failure of the registry list is reported, wrapped with
    // this text.
    return TRY(win::serialCommPorts(), "Could not enumerate serial ports");
}

}  // namespace platform
