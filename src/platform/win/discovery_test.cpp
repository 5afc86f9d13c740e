#include <gtest/gtest.h>

#include "platform/queues.h"
#include "platform/win/com_ports.h"

namespace platform {
namespace {

// Wine has few or no COM ports and its device walk finds none; both ways must still answer
// without failing, the listing gives the walk's answer, and the plain list has no identity.
TEST(UsbSetupApiListTest, DeviceWalkAndRegistryListBothAnswer) {
    auto walked = win::walkPortDevices();
    ASSERT_TRUE(walked.has_value()) << walked.error().text();
    for (const SerialPortInfo& p : *walked) EXPECT_TRUE(p.port.starts_with("COM")) << p.port;

    auto plain = win::serialCommPorts();
    ASSERT_TRUE(plain.has_value()) << plain.error().text();
    for (const SerialPortInfo& p : *plain) {
        EXPECT_FALSE(p.port.empty());
        EXPECT_EQ(p, (SerialPortInfo{p.port, false, "", "", "", ""}));
    }

    auto listed = listSerialPorts();
    ASSERT_TRUE(listed.has_value()) << listed.error().text();
    EXPECT_EQ(*listed, *walked);
}

// Wine's spooler answers from its registry; with no printers the list is empty, not an error.
TEST(SpoolerEnumPrintersTest, ListsTheSpoolersPrinters) {
    auto queues = listPrintQueues();
    ASSERT_TRUE(queues.has_value()) << queues.error().text();
    for (const PrintQueue& q : *queues) EXPECT_FALSE(q.name.empty());
}

}  // namespace
}  // namespace platform
