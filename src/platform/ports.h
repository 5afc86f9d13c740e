// The machine's serial ports, with the identity of the USB device each one belongs to.
#pragma once

#include <string>
#include <vector>

#include "base/error.h"

namespace platform {

struct SerialPortInfo {
    std::string port;  // the name a printer is opened by: "COM3", "/dev/ttyUSB0"
    bool isUSB = false;  // the port belongs to a USB device whose identity could be read
    std::string vendorID;
    std::string productID;
    std::string serialNumber;
    std::string product;  // the device's name as the system shows it

    bool operator==(const SerialPortInfo&) const = default;
};

// Every serial port the system knows of, read afresh. A system without serial ports gives an
// empty list; an error means the ports could not be enumerated at all.
[[nodiscard]] base::Result<std::vector<SerialPortInfo>> listSerialPorts();

}  // namespace platform
