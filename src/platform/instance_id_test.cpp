/*
 * Checks parseInstanceID and portIdentity against tables of Windows device instance identifiers,
 * each row pairing an identifier (and, for ports, a parent identifier) with the USBIdentity it
 * must yield or nullopt. The parent is given as a lambda, so the last test can count its calls and
 * show that portIdentity reads the parent only when the port itself has a USB identity without a
 * serial.
 */
#include "platform/instance_id.h"

#include <ostream>

#include <gtest/gtest.h>

namespace platform {

// Found by gtest through argument-dependent lookup, so a failed EXPECT_EQ shows the three fields
// rather than raw bytes.
void PrintTo(const USBIdentity& u, std::ostream* os) {
    *os << "{" << u.vendorID << ", " << u.productID << ", " << u.serialNumber << "}";
}

namespace {

TEST(UsbInstanceIdTest, ParsesTheUsbAndFtdiBuses) {
    const struct {
        const char* id;
        std::optional<USBIdentity> want;
    } cases[] = {
        // Windows' own instance path for a device without a serial is not a serial.
        {R"(USB\VID_067B&PID_2303\5&1A2B3C&0&1)", USBIdentity{"067B", "2303", ""}},
        {R"(USB\VID_0483&PID_5740\207A3B9C5748)", USBIdentity{"0483", "5740", "207A3B9C5748"}},
        {R"(USB\VID_1A86&PID_7523\SER_01)", USBIdentity{"1A86", "7523", "SER_01"}},
        // One interface of a composite device: identity without serial.
        {R"(USB\VID_2341&PID_0043&MI_00\6&2A1B&0&0000)", USBIdentity{"2341", "0043", ""}},
        {R"(USB\VID_0403&PID_6001)", USBIdentity{"0403", "6001", ""}},
        {R"(FTDIBUS\VID_0403+PID_6001+A50285BIA\0000)", USBIdentity{"0403", "6001", "A50285BIA"}},
        {R"(FTDIBUS\VID_0403+PID_6015\0000)", USBIdentity{"0403", "6015", ""}},
        {R"(ACPI\PNP0501\1)", std::nullopt},
        {R"(BTHENUM\{00001101-0000-1000-8000-00805F9B34FB}_LOCALMFG&0002\7&1&0&000000000000_00000000)", std::nullopt},
        // The bus decides the separators: an FTDI-style identifier on the USB bus is no match.
        {R"(USB\VID_0403+PID_6001+A50285BIA\0000)", std::nullopt},
        {R"(USB\VID_06 B&PID_2303\X)", std::nullopt},
        {R"(USBSTOR\DISK&VEN_SANDISK\4C53)", std::nullopt},
        {R"(root\VID_067B&PID_2303\1)", std::nullopt},
        {"", std::nullopt},
    };
    // Comparing optionals keeps "no match" apart from a match with an empty serial; streaming the
    // id names the failing row.
    for (const auto& c : cases) EXPECT_EQ(parseInstanceID(c.id), c.want) << c.id;
}

TEST(UsbInstanceIdTest, PortWithoutSerialTakesThatOfTheSameDeviceAbove) {
    // Its last element "5&1A2B3C&0&1" holds "&", which \w+ cannot match, so the port parses with
    // an empty serial and every row below consults its parent.
    const std::string port = R"(USB\VID_067B&PID_2303\5&1A2B3C&0&1)";
    const struct {
        std::string id;
        std::string parent;
        std::optional<USBIdentity> want;
    } cases[] = {
        {port, R"(USB\VID_067B&PID_2303\PL2303XYZ)", USBIdentity{"067B", "2303", "PL2303XYZ"}},
        {port, R"(USB\VID_067B&PID_2304\PL2303XYZ)", USBIdentity{"067B", "2303", ""}},
        {port, R"(USB\ROOT_HUB30\4&2F1B&0&0)", USBIdentity{"067B", "2303", ""}},
        {port, "", USBIdentity{"067B", "2303", ""}},
        {R"(USB\VID_2341&PID_0043&MI_00\6&2A1B&0&0000)", R"(USB\VID_2341&PID_0043\8573731323)",
         USBIdentity{"2341", "0043", "8573731323"}},
        {R"(ACPI\PNP0501\1)", R"(USB\VID_067B&PID_2303\PL2303XYZ)", std::nullopt},
    };
    for (const auto& c : cases) {
        // The lambda returns the row's parent text; the empty parent row stands for a parent that
        // cannot be read.
        EXPECT_EQ(portIdentity(c.id, [&] { return c.parent; }), c.want) << c.id << " / " << c.parent;
    }
}

TEST(UsbInstanceIdTest, ParentIsAskedOnlyWhenThePortHasNoSerial) {
    int asked = 0;
    // Counts every call, so the test can see whether portIdentity asked for the parent at all.
    const auto parent = [&] {
        ++asked;
        return std::string(R"(USB\VID_0483&PID_5740\OTHER)");
    };
    // The port's own serial "OWN" is kept, not replaced by the parent's "OTHER", and the parent is
    // never read.
    EXPECT_EQ(portIdentity(R"(USB\VID_0483&PID_5740\OWN)", parent), (USBIdentity{"0483", "5740", "OWN"}));
    // An identifier that is not on the USB or FTDI bus gives nothing before the parent is reached.
    EXPECT_EQ(portIdentity(R"(ACPI\PNP0501\1)", parent), std::nullopt);
    EXPECT_EQ(asked, 0);
}

}  // namespace
}  // namespace platform
