#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "printer/printer.h"
#include "process_probe.h"
#include "tcp_peer.h"

namespace printer {
namespace {

using namespace std::literals;
using testing_support::LoopbackSocket;
using testing_support::TcpPeer;

TEST(PrinterTest, NameIsTheLabelGivenAtConstruction) {
    NetworkPrinter network("ip:192.168.1.100:9100", "192.168.1.100", 9100, 5s);
    USBPrinter usb("usb:COM3", "COM3", 0, 10s);
    SpoolerPrinter spooler("Cocina", "EPSON TM-T20II Receipt");
    EXPECT_EQ(network.Name(), "ip:192.168.1.100:9100");
    EXPECT_EQ(usb.Name(), "usb:COM3");
    EXPECT_EQ(spooler.Name(), "Cocina");
}

// Every failing path must close what it opened: a refused connect, a write cut off at the
// deadline, a missing serial port, an unknown spooler queue.
TEST(PrinterTest, FailingJobsLeaveNoDescriptorBehind) {
    testing_support::ScopedEnv noSystemSpooler("CUPS_SERVER",
                                               "/nonexistent/tesk-printer-test/cups.sock");
    LoopbackSocket closedPort;
    TcpPeer stalled(TcpPeer::Mode::HoldUnread);
    std::vector<std::unique_ptr<Printer>> printers;
    printers.push_back(std::make_unique<NetworkPrinter>("a", "127.0.0.1", closedPort.port(), 1s));
    printers.push_back(std::make_unique<USBPrinter>("b", "COM250", 9600, 1s));
    printers.push_back(std::make_unique<SpoolerPrinter>("c", "tesk-no-such-printer"));
    NetworkPrinter stalledPrinter("d", "127.0.0.1", stalled.port(), 1s);
    const std::string bigJob(16 << 20, 'x');

    // One round first: libraries keep what they open once per process (Winsock, the
    // spooler's library).
    for (auto& p : printers) ASSERT_FALSE(p->Print("x").has_value());
    const size_t before = testing_support::openHandleCount();
    for (int round = 0; round < 50; ++round)
        for (auto& p : printers) ASSERT_FALSE(p->Print("x").has_value());
    for (int round = 0; round < 2; ++round) ASSERT_FALSE(stalledPrinter.Print(bigJob).has_value());
    // The stalled printer's own ends of those two connections stay open on its side.
    ASSERT_TRUE(stalled.holding(2));
    EXPECT_EQ(testing_support::openHandleCount(), before + 2);
}

}  // namespace
}  // namespace printer
