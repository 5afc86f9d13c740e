/*
 * Tests NetworkPrinter against a local TcpPeer. Whole jobs arrive intact on separate connections,
 * and non-positive time-outs still print. Refused, unanswered, stalled and out-of-range
 * connections fail within the time-out, with the address or the failing step in the message.
 */
#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "printer/printer.h"
#include "tcp_peer.h"

namespace printer {
namespace {

using namespace std::literals;
using testing_support::LoopbackSocket;
using testing_support::TcpPeer;

// Every byte value, line ends and XON/XOFF included, then a long run that cannot go out in
// one send.
std::string sampleJob() {
    std::string job;
    for (int i = 0; i < 256; ++i) job.push_back(static_cast<char>(i));
    // Each byte shifts by one every 256 positions: i = 0 gives 0 and i = 256 gives (1792 + 1) &
    // 0xff = 1, so a block delivered in the wrong place shows.
    for (int i = 0; i < 3'000'000; ++i) job.push_back(static_cast<char>((i * 7 + i / 256) & 0xff));
    return job;
}

TEST(NetworkPrinterTest, JoinsHostAndPortWithIPv6InBrackets) {
    struct Case {
        const char* host;
        int port;
        const char* joined;
    };
    for (const Case& c : {
             Case{"192.168.1.100", 9100, "192.168.1.100:9100"},
             Case{"fe80::1", 9100, "[fe80::1]:9100"},
             Case{"::1", 515, "[::1]:515"},
             Case{"impresora-caja.local", 9100, "impresora-caja.local:9100"},
         })
        EXPECT_EQ(joinHostPort(c.host, c.port), c.joined) << c.host;
}

TEST(NetworkPrinterTest, DeliversEachJobWholeOverItsOwnConnection) {
    TcpPeer peer;
    // The 5 s time-out bounds the connect and the write of each job.
    NetworkPrinter printer("cocina", "127.0.0.1", peer.port(), 5s);
    const std::string first = sampleJob();
    // The s suffix keeps the final NUL byte; a plain C string would end at it.
    const std::string second = "\x1b@segundo\n\x1dV\x00"s;

    ASSERT_TRUE(printer.Print(first).has_value());
    ASSERT_TRUE(printer.Print(second).has_value());

    auto received = peer.received(2);
    ASSERT_TRUE(received.has_value());
    // Sizes are compared first and the content with EXPECT_TRUE, so a mismatch does not print
    // megabytes of bytes.
    ASSERT_EQ((*received)[0].size(), first.size());
    EXPECT_TRUE((*received)[0] == first);
    EXPECT_EQ((*received)[1], second);
}

// A zero or negative time-out would put both deadlines in the past; the printer falls
// back to the default instead of failing every job.
TEST(NetworkPrinterTest, TimeOutOfZeroOrLessStillPrints) {
    for (auto timeout : {0ms, -1000ms}) {
        TcpPeer peer;
        NetworkPrinter printer("barra", "127.0.0.1", peer.port(), timeout);
        auto printed = printer.Print("hola\n");
        ASSERT_TRUE(printed.has_value()) << timeout.count() << ": " << printed.error().text();
        auto received = peer.received(1);
        ASSERT_TRUE(received.has_value());
        EXPECT_EQ((*received)[0], "hola\n");
    }
}

TEST(NetworkPrinterTest, RefusedConnectionNamesTheAddress) {
    LoopbackSocket closedPort;  // bound, not listening: connections are refused
    NetworkPrinter printer("barra", "127.0.0.1", closedPort.port(), 2s);

    auto printed = printer.Print("x");

    ASSERT_FALSE(printed.has_value());
    const std::string address = "127.0.0.1:" + std::to_string(closedPort.port());
    EXPECT_EQ(printed.error().message(), "no se pudo conectar a " + address);
    ASSERT_NE(printed.error().cause(), nullptr);
    EXPECT_FALSE(printed.error().cause()->text().empty());
    // The refusal keeps the system's error code beneath the wrapped message.
    EXPECT_NE(printed.error().osCode(), 0);
}

TEST(NetworkPrinterTest, UnansweredConnectFailsWithinTheTimeOut) {
    TcpPeer peer(TcpPeer::Mode::NeverAccept);
    NetworkPrinter printer("barra", "127.0.0.1", peer.port(), 1s);
    ASSERT_TRUE(printer.Print("").has_value());  // takes the one place in the queue

    const auto start = std::chrono::steady_clock::now();
    auto printed = printer.Print("x");
    const auto elapsed = std::chrono::steady_clock::now() - start;

    ASSERT_FALSE(printed.has_value());
    EXPECT_EQ(printed.error().message(),
              "no se pudo conectar a 127.0.0.1:" + std::to_string(peer.port()));
    // The bound is loose; it only catches a connect that is not held to the 1 s time-out.
    EXPECT_LT(elapsed, 1s + 10s);
}

TEST(NetworkPrinterTest, PrinterThatStopsReadingFailsAtTheWriteDeadline) {
    TcpPeer peer(TcpPeer::Mode::HoldUnread);
    NetworkPrinter printer("barra", "127.0.0.1", peer.port(), 1s);
    const std::string job(64 << 20, 'x');  // far more than both socket buffers hold

    const auto start = std::chrono::steady_clock::now();
    auto printed = printer.Print(job);
    const auto elapsed = std::chrono::steady_clock::now() - start;

    ASSERT_FALSE(printed.has_value());
    // The write deadline fails here, not the connect, so the message is the one the write step
    // wraps its error in.
    EXPECT_EQ(printed.error().message(), "error al enviar datos");
    ASSERT_NE(printed.error().cause(), nullptr);
    EXPECT_FALSE(printed.error().cause()->text().empty());
    EXPECT_LT(elapsed, 1s + 10s);
}

TEST(NetworkPrinterTest, PortOutOfRangeFailsBeforeConnecting) {
    // 70000 is beyond the top TCP port, 65535; the full text shows the connect message and its
    // cause joined by a colon, with no connection attempted.
    NetworkPrinter printer("barra", "127.0.0.1", 70000, 1s);
    auto printed = printer.Print("x");
    ASSERT_FALSE(printed.has_value());
    EXPECT_EQ(printed.error().text(),
              "no se pudo conectar a 127.0.0.1:70000: puerto 70000 fuera de rango");
}

}  // namespace
}  // namespace printer
