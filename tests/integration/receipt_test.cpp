// A whole receipt through the running program: POST /print and /print/zpl over HTTP, and the
// bytes that reach a TCP printer, a serial port (a socat pseudo-terminal pair) and a CUPS raw
// queue (a private cupsd whose queue prints to a TCP listener).
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>

#include "base/json.h"
#include "child_process.h"
#include "escpos/image_testing.h"
#include "private_cupsd.h"
#include "server/builder.h"
#include "server/document.h"
#include "tcp_peer.h"
#include "temp_dir.h"

namespace {

using namespace std::literals;
using testing_support::ChildProcess;
using testing_support::PrivateCupsd;
using testing_support::TcpPeer;

// Everything a till receipt uses: styles, separators, a barcode, a QR code, a logo with
// transparency, a feed, a partial cut and the cash drawer.
base::Json receiptLines() {
    const std::string logo = "data:image/png;base64," +
                             escpos::testkit::toBase64(std::string(escpos::testkit::goldenFile("alpha.png")));
    return base::Json::parse(R"([
        {"type": "text", "content": "PANADERÍA LA ESPIGA", "align": "center", "bold": true, "width": 2, "height": 2},
        {"type": "text", "content": "Calle Mayor 12, Sevilla", "align": "center", "font": "b"},
        {"type": "separator", "sep_char": "double"},
        {"type": "text", "content": "2 x Café con leche      3,00"},
        {"type": "text", "content": "1 x Napolitana          1,80", "underline": 1},
        {"type": "separator"},
        {"type": "text", "content": "TOTAL                   4,80", "bold": true, "invert": true, "italic": true},
        {"type": "separator", "sep_char": "solid", "sep_width": 32},
        {"type": "barcode", "content": "4006381333931", "align": "center", "barcode_height": 60},
        {"type": "qr", "content": "https://espiga.example/t/000123", "qr_size": 6, "qr_error_correction": "q"},
        {"type": "image", "image_data": "", "align": "center"},
        {"type": "feed", "lines": 2},
        {"type": "cut_partial_feed"},
        {"type": "open_drawer"}
    ])")
        .patch(base::Json::array({{{"op", "replace"}, {"path", "/10/image_data"}, {"value", logo}}}));
}

class ReceiptTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new testing_support::TempDir();
        network_ = new TcpPeer();
        spooled_ = new TcpPeer();
        cupsd_ = new PrivateCupsd();
        ASSERT_TRUE(cupsd_->ready()) << cupsd_->logs();
        ASSERT_TRUE(cupsd_->addRawQueue("tickets", spooled_->port())) << cupsd_->logs();
        socat_ = new ChildProcess({"socat", "pty,raw,echo=0,link=" + path("ttyPRN"),
                                   "pty,raw,echo=0,link=" + path("ttyREADER")},
                                  dir_->path() / "socat.log");
        ASSERT_TRUE(testing_support::waitFor([] {
            return std::filesystem::exists(path("ttyPRN")) && std::filesystem::exists(path("ttyREADER"));
        })) << dir_->read("socat.log");

        // The program reads config.yaml next to itself, and its spooler is the private cupsd.
        const auto exe = dir_->path() / "tesk-printer";
        std::filesystem::copy_file(TESK_APP_PATH, exe);
        port_ = freePort();
        dir_->write("config.yaml", "server:\n  port: " + std::to_string(port_) +
                                       "\nprinters:\n"
                                       "  - name: mostrador\n    type: network\n    address: 127.0.0.1\n"
                                       "    port: " + std::to_string(network_->port()) +
                                       "\n    timeout_seconds: 5\n"
                                       "  - name: cocina\n    type: usb\n    com_port: " + path("ttyPRN") +
                                       "\n    baud_rate: 19200\n    timeout_seconds: 5\n");
        ::setenv("CUPS_SERVER", cupsd_->socket().c_str(), 1);
        program_ = new ChildProcess({exe.string()}, dir_->path() / "program.log");
        httplib::Client client("127.0.0.1", port_);
        ASSERT_TRUE(testing_support::waitFor([&] { return static_cast<bool>(client.Get("/health")); }))
            << dir_->read("program.log");
    }

    static void TearDownTestSuite() {
        delete program_;
        delete socat_;
        delete cupsd_;
        delete spooled_;
        delete network_;
        delete dir_;
    }

    static std::string path(const std::string& name) { return (dir_->path() / name).string(); }

    static int freePort() {
        TcpPeer probe(TcpPeer::Mode::NeverAccept);
        return probe.port();
    }

    static httplib::Result post(const std::string& route, const base::Json& body) {
        httplib::Client client("127.0.0.1", port_);
        client.set_read_timeout(30s);
        return client.Post(route, base::jsonText(body), "application/json");
    }

    // Reads what reaches the far end of the serial line until `count` bytes came or nothing
    // more arrives for five seconds. Started before the print, so the line never backs up.
    static std::future<std::string> readSerial(size_t count) {
        const int fd = ::open(path("ttyREADER").c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        return std::async(std::launch::async, [fd, count] {
            std::string bytes;
            char buffer[4096];
            pollfd p{fd, POLLIN, 0};
            while (fd >= 0 && bytes.size() < count && ::poll(&p, 1, 5000) > 0) {
                const ssize_t n = ::read(fd, buffer, sizeof buffer);
                if (n <= 0) break;
                bytes.append(buffer, static_cast<size_t>(n));
            }
            if (fd >= 0) ::close(fd);
            return bytes;
        });
    }

    static std::string logs() { return dir_->read("program.log") + cupsd_->logs(); }

    // Posts `body` (without its printer) to `route` once for each kind of printer and returns
    // what each one received, in the order network, serial, spooler.
    static std::vector<std::string> printEverywhere(const std::string& route, base::Json body, size_t expectedSize) {
        const size_t networkBefore = network_->finished();
        const size_t spooledBefore = spooled_->finished();
        auto serial = readSerial(expectedSize);
        for (const base::Json& printer : {base::Json{{"name", "mostrador"}}, base::Json{{"name", "cocina"}},
                                          base::Json{{"spooler_name", "tickets"}}}) {
            SCOPED_TRACE(printer.dump());
            body["printer"] = printer;
            auto res = post(route, body);
            if (!res) {
                ADD_FAILURE() << "sin respuesta: " << logs();
                continue;
            }
            EXPECT_EQ(res->status, 200) << res->body;
        }
        auto network = network_->received(networkBefore + 1);
        auto spooled = spooled_->received(spooledBefore + 1);
        return {network ? network->back() : "(nada)", serial.get(), spooled ? spooled->back() : "(nada)"};
    }

    static testing_support::TempDir* dir_;
    static TcpPeer* network_;
    static TcpPeer* spooled_;
    static PrivateCupsd* cupsd_;
    static ChildProcess* socat_;
    static ChildProcess* program_;
    static int port_;
};

testing_support::TempDir* ReceiptTest::dir_ = nullptr;
TcpPeer* ReceiptTest::network_ = nullptr;
TcpPeer* ReceiptTest::spooled_ = nullptr;
PrivateCupsd* ReceiptTest::cupsd_ = nullptr;
ChildProcess* ReceiptTest::socat_ = nullptr;
ChildProcess* ReceiptTest::program_ = nullptr;
int ReceiptTest::port_ = 0;

TEST_F(ReceiptTest, ReceiptReachesEveryKindOfPrinterByteForByte) {
    const base::Json lines = receiptLines();
    auto request = server::printRequestFromJSON(base::Json{{"lines", lines}});
    ASSERT_TRUE(request.has_value()) << request.error().text();
    auto job = server::buildJob(*request, false, "line", "escpos");
    ASSERT_TRUE(job.has_value()) << job.error().text();
    // Landmarks that do not depend on the job builder: the preamble, the logo exactly as the
    // golden raster, the cut and the drawer pulse at the end.
    ASSERT_TRUE(job->starts_with("\x1b@\x1bt\x02"));
    EXPECT_NE(job->find(escpos::testkit::goldenFile("alpha_png.bin")), std::string::npos);
    EXPECT_TRUE(job->ends_with("\x1dV\x42\x03\x1bp\x00\x1e\x1e"s));

    const auto arrived = printEverywhere("/print", {{"lines", lines}}, job->size());
    for (const std::string& bytes : arrived) {
        EXPECT_EQ(bytes.size(), job->size());
        EXPECT_TRUE(bytes == *job) << logs();
    }
}

TEST_F(ReceiptTest, ZplLabelsArriveOncePerCopyUnchanged) {
    const std::string zpl =
        "^XA^CI28^FO40,40^A0N,40,40^FDPan de centeno 1,95 €^FS^BY2^FO40,100^BCN,80^FD000123^FS^XZ\n";
    const auto arrived = printEverywhere("/print/zpl", {{"zpl", zpl}, {"copies", 2}}, 2 * zpl.size());
    for (const std::string& bytes : arrived) EXPECT_EQ(bytes, zpl + zpl) << logs();
}

}  // namespace
