// What the machine offers to print to: the spooler's printers and the serial (COM) ports.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/json.h"

namespace printer {

// One spooler printer; a client prints to it by `name` (its `spooler_name`).
struct SpoolerPrinterInfo {
    std::string name;
    uint32_t attributes = 0;  // the spooler's attribute bits, passed on as they are

    bool operator==(const SpoolerPrinterInfo&) const = default;
};

// One serial port; a client prints to it by `port` (its `com_port`).
struct USBPortInfo {
    std::string port;
    bool isUSB = false;
    std::string vendorID;   // four hexadecimal digits, empty when not USB
    std::string productID;
    std::string serialNumber;
    std::string product;    // the device's name as the system shows it

    bool operator==(const USBPortInfo&) const = default;
};

// {"name","attributes"}, attributes left out when 0.
[[nodiscard]] base::Json toJSON(const SpoolerPrinterInfo& p);
// {"port","is_usb","vendor_id","product_id","serial_number","product"}, every key written.
[[nodiscard]] base::Json toJSON(const USBPortInfo& p);

// Both read the system afresh on every call and keep nothing. Without an error the list is
// never null, though it may be empty.
[[nodiscard]] base::Result<std::vector<SpoolerPrinterInfo>> ListSpoolerPrinters();
[[nodiscard]] base::Result<std::vector<USBPortInfo>> ListUSBPorts();

}  // namespace printer
