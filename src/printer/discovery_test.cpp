/*
 * Checks the exact JSON text of both toJSON forms: key order, escaping and which keys appear.
 */
#include "printer/discovery.h"

#include <gtest/gtest.h>

namespace printer {
namespace {

TEST(DiscoveryJsonTest, SpoolerPrinterLeavesOutZeroAttributes) {
    const struct {
        SpoolerPrinterInfo printer;
        const char* want;
    } cases[] = {
        {{"EPSON TM-T20", 0}, R"({"name":"EPSON TM-T20"})"},
        {{"Cocina", 0x244}, R"({"name":"Cocina","attributes":580})"},
        // The top bit must not turn the number negative.
        {{"Zebra <ZPL>", 0x80000000u}, R"({"name":"Zebra \u003cZPL\u003e","attributes":2147483648})"},
    };
    for (const auto& c : cases) EXPECT_EQ(base::jsonText(toJSON(c.printer)), c.want);
}

TEST(DiscoveryJsonTest, UsbPortWritesEveryKeyInOrder) {
    // The COM1 case shows that a port that is not USB still writes every key, with empty strings.
    const struct {
        USBPortInfo port;
        const char* want;
    } cases[] = {
        {{"COM3", true, "067B", "2303", "", "Prolific USB-to-Serial Comm Port (COM3)"},
         R"({"port":"COM3","is_usb":true,"vendor_id":"067B","product_id":"2303","serial_number":"",)"
         R"j("product":"Prolific USB-to-Serial Comm Port (COM3)"})j"},
        {{"COM1", false, "", "", "", ""},
         R"({"port":"COM1","is_usb":false,"vendor_id":"","product_id":"","serial_number":"","product":""})"},
    };
    for (const auto& c : cases) EXPECT_EQ(base::jsonText(toJSON(c.port)), c.want);
}

}  // namespace
}  // namespace printer
