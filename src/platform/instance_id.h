// The USB identity that a Windows device instance identifier spells out ("USB\VID_067B&PID_2303\…").
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct USBIdentity {
    std::string vendorID;      // four hexadecimal digits as written in the identifier
    std::string productID;
    std::string serialNumber;  // empty when the identifier carries none

    bool operator==(const USBIdentity&) const = default;
};

// The identity named by an identifier of the USB bus (USB\VID_xxxx&PID_xxxx[\serial]) or of
// the FTDI bus (FTDIBUS\VID_xxxx+PID_xxxx[+serial]…); nothing for any other identifier.
[[nodiscard]] std::optional<USBIdentity> parseInstanceID(std::string_view id);

// A port's identity, completed with the parent's serial number when the port has none and
// the parent is the same USB device. `parentID` is asked only then; it gives "" when the
// parent cannot be read.
[[nodiscard]] std::optional<USBIdentity> portIdentity(std::string_view id,
                                                      const std::function<std::string()>& parentID);

}  // namespace platform
