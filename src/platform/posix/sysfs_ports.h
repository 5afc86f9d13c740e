// Serial ports as sysfs describes them, below a root that tests may point at a tree of their own.
#pragma once

#include <filesystem>
#include <vector>

#include "base/error.h"
#include "platform/ports.h"

namespace platform {

// Every entry of <sysfs>/class/tty that has a `device` link, sorted by name, as "/dev/<name>";
// the USB identity comes from the first directory above the tty's device that has `idVendor`.
[[nodiscard]] base::Result<std::vector<SerialPortInfo>> listSysfsSerialPorts(
    const std::filesystem::path& sysfs);

}  // namespace platform
