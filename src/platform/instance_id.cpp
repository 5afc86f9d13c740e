#include "platform/instance_id.h"

#include <regex>
#include <string>

namespace platform {
namespace {

// A serial on the USB bus counts only when it is the identifier's last element; Windows
// makes up an instance path like "5&1A2B3C&0&1" for a device without one, and that is not
// a serial number. FTDI's driver puts the chip's serial between "+" and the port suffix.
const std::regex& usbPattern() {
    static const std::regex pattern(R"(VID_([0-9A-Fa-f]{4})&PID_([0-9A-Fa-f]{4})(?:\\(\w+)$)?)");
    return pattern;
}

const std::regex& ftdiPattern() {
    static const std::regex pattern(R"(VID_([0-9A-Fa-f]{4})\+PID_([0-9A-Fa-f]{4})(?:\+(\w+))?)");
    return pattern;
}

std::optional<USBIdentity> match(const std::string& id, const std::regex& pattern) {
    std::smatch m;
    if (!std::regex_search(id, m, pattern)) return std::nullopt;
    return USBIdentity{m[1].str(), m[2].str(), m[3].str()};
}

}  // namespace

std::optional<USBIdentity> parseInstanceID(std::string_view id) {
    const std::string text(id);
    if (text.starts_with("USB")) return match(text, usbPattern());
    if (text.starts_with("FTDIBUS")) return match(text, ftdiPattern());
    return std::nullopt;
}

std::optional<USBIdentity> portIdentity(std::string_view id,
                                        const std::function<std::string()>& parentID) {
    std::optional<USBIdentity> identity = parseInstanceID(id);
    if (!identity || !identity->serialNumber.empty()) return identity;
    // A composite device's serial interface (…&MI_00) has the serial on its parent.
    const std::optional<USBIdentity> parent = parseInstanceID(parentID());
    if (parent && parent->vendorID == identity->vendorID && parent->productID == identity->productID)
        identity->serialNumber = parent->serialNumber;
    return identity;
}

}  // namespace platform
