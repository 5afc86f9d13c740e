#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>

#include "base/format.h"
#include "platform/posix/sysfs_ports.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// One sysfs attribute without its line feed; empty when it is missing or unreadable.
std::string attribute(const fs::path& dir, const char* name) {
    std::ifstream in(dir / name, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return std::string(base::trimSpace(text));
}

// The USB device a tty hangs from: a USB serial driver binds a child of one of the device's
// interfaces, so the device itself is some levels up, and only it has `idVendor`.
std::optional<fs::path> usbDeviceOf(const fs::path& ttyDevice, const fs::path& sysfs) {
    std::error_code ec;
    const fs::path root = fs::weakly_canonical(sysfs, ec);
    fs::path dir = fs::canonical(ttyDevice, ec);
    if (ec) return std::nullopt;
    while (dir != root && dir.has_relative_path()) {
        if (fs::exists(dir / "idVendor", ec)) return dir;
        dir = dir.parent_path();
    }
    return std::nullopt;
}

SerialPortInfo describe(const std::string& name, const fs::path& entry, const fs::path& sysfs) {
    SerialPortInfo port;
    port.port = "/dev/" + name;
    const std::optional<fs::path> usb = usbDeviceOf(entry / "device", sysfs);
    if (!usb) return port;
    const std::string vendor = attribute(*usb, "idVendor");
    const std::string product = attribute(*usb, "idProduct");
    if (vendor.empty() || product.empty()) return port;
    port.isUSB = true;
    // Upper case, as the digits stand in a Windows instance identifier, so that a client
    // compares one spelling on every system.
    port.vendorID = base::toUpper(vendor);
    port.productID = base::toUpper(product);
    port.serialNumber = attribute(*usb, "serial");
    port.product = attribute(*usb, "product");
    return port;
}

base::Error enumerationFailed(const std::error_code& ec) {
    return base::Error(ec.message(), ec.value()).wrap("Could not enumerate serial ports");
}

}  // namespace

base::Result<std::vector<SerialPortInfo>> listSysfsSerialPorts(const fs::path& sysfs) {
    const fs::path classDir = sysfs / "class" / "tty";
    std::error_code ec;
    fs::directory_iterator it(classDir, ec);
    // Without the tty class (no sysfs in a container) there is no serial port to show.
    if (ec == std::errc::no_such_file_or_directory) return std::vector<SerialPortInfo>{};
    if (ec) return base::fail(enumerationFailed(ec));
    std::vector<std::string> names;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        // Virtual consoles and pseudo-terminals have no `device`; they are not ports.
        std::error_code missing;
        if (fs::exists(it->path() / "device", missing)) names.push_back(it->path().filename().string());
    }
    if (ec) return base::fail(enumerationFailed(ec));
    std::ranges::sort(names);
    std::vector<SerialPortInfo> ports;
    for (const std::string& name : names) ports.push_back(describe(name, classDir / name, sysfs));
    return ports;
}

base::Result<std::vector<SerialPortInfo>> listSerialPorts() { return listSysfsSerialPorts("/sys"); }

}  // namespace platform
