/*
 * Tests the discovery replies both directly and through the routed server. It checks which fields
 * each printer type shows, that wrong methods are refused, and the map of COM and spooler listings
 * with its counts and warnings. A last test runs the route on this machine's real listings.
 * LogCapture redirects the log to a temporary file while it lives, so warnings can be checked.
 * call() builds a new store, server and routes for each request and sends it through ServeHTTP, so
 * the middleware runs as it would in service.
 */
#include "server/discovery.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "base/log.h"
#include "process_probe.h"
#include "server/handler.h"

namespace server {
namespace {

using printer::SpoolerPrinterInfo;
using printer::USBPortInfo;
using Ports = base::Result<std::vector<USBPortInfo>>;
using Printers = base::Result<std::vector<SpoolerPrinterInfo>>;

// Collects the log lines written while it lives.
class LogCapture {
public:
    // The sink is switched in the constructor, so only lines logged after the capture is created
    // land in the file.
    LogCapture() : file_(std::tmpfile()) { base::setLogSink(file_); }
    // Restoring stderr before closing the file means no later log line is written to a closed
    // stream.
    ~LogCapture() {
        base::setLogSink(stderr);
        std::fclose(file_);
    }
    std::string text() {
        // Reading starts from the file's beginning, so each call returns everything logged so far,
        // not just what was added since the last call.
        std::rewind(file_);
        std::string out;
        char buffer[4096];
        while (size_t n = std::fread(buffer, 1, sizeof buffer, file_)) out.append(buffer, n);
        return out;
    }

private:
    std::FILE* file_;
};

// Each call gets its own Store and Server built from cfg, so no state carries from one case to the
// next. Routes must be registered before ServeHTTP, or the mux has no handlers.
Response call(const config::Config& cfg, std::string method, std::string path) {
    config::Store store(cfg);
    Server api(store, Router{});
    api.routes();
    // The request has empty headers and a body reader that yields an empty string; no Origin
    // header is sent, so the CORS origin reply is "*".
    Request req{std::move(method), std::move(path), {}, [] { return base::Result<std::string>(""); }};
    Response res;
    api.ServeHTTP(req, res);
    return res;
}

// The baud rate and the timeout of 7 are filled in only so the tests can confirm they never appear
// in the public listing.
config::PrinterConfig printerConfig(std::string name, std::string type, std::string address, int64_t port,
                                    std::string comPort, int64_t baud, std::string dialect) {
    config::PrinterConfig p;
    p.name = std::move(name);
    p.type = std::move(type);
    p.address = std::move(address);
    p.port = port;
    p.comPort = std::move(comPort);
    p.baudRate = baud;
    // A non-zero timeout that must not leak into any expected JSON below.
    p.timeoutSeconds = 7;
    p.dialect = std::move(dialect);
    return p;
}

// The second case gives each printer the other type's fields as well; a network printer still
// hides com_port, and a usb printer hides address and port. Empty strings and a zero port are left
// out entirely.
TEST(DiscoveryPrintersTest, ShowsEachConfiguredPrinterWithTheFieldsOfItsType) {
    const struct {
        const char* name;
        std::optional<std::vector<config::PrinterConfig>> printers;
        const char* want;
    } cases[] = {
        {"network and usb",
         std::vector{printerConfig("caja1", "network", "192.168.1.100", 9100, "", 0, "star"),
                     printerConfig("cocina", "usb", "", 0, "COM3", 9600, "")},
         R"([{"name":"caja1","type":"network","address":"192.168.1.100","port":9100,"dialect":"star"},)"
         R"({"name":"cocina","type":"usb","com_port":"COM3"}])"},
        {"other type's fields hidden",
         std::vector{printerConfig("barra", "network", "10.0.0.9", 9100, "COM7", 0, ""),
                     printerConfig("bar", "usb", "10.0.0.8", 9101, "/dev/ttyUSB0", 19200, "escpos")},
         R"([{"name":"barra","type":"network","address":"10.0.0.9","port":9100},)"
         R"({"name":"bar","type":"usb","com_port":"/dev/ttyUSB0","dialect":"escpos"}])"},
        // Only "network" exactly is a network printer; any other type shows its port.
        {"unknown type", std::vector{printerConfig("x", "Network", "10.0.0.7", 9100, "COM2", 0, "")},
         R"([{"name":"x","type":"Network","com_port":"COM2"}])"},
        {"empty list", std::vector<config::PrinterConfig>{}, "[]"},
        {"no list", std::nullopt, "[]"},
    };
    // Held for the whole loop so the "GET /printers" request lines go to the temporary file
    // instead of stderr.
    LogCapture log;
    for (const auto& c : cases) {
        config::Config cfg;
        cfg.printers = c.printers;
        const Response res = call(cfg, "GET", "/printers");
        EXPECT_EQ(res.status, 200) << c.name;
        EXPECT_EQ(res.headers.get("Content-Type"), "application/json; charset=utf-8");
        // jsonOK writes the JSON text followed by one newline, so the expected text gets "\n"
        // appended.
        EXPECT_EQ(res.body, std::string(c.want) + "\n") << c.name;
    }
}

// The method is compared exactly, so lowercase "get" is refused, and HEAD gets no special
// treatment. The two routes' messages differ only in the accent.
TEST(DiscoveryPrintersTest, WrongMethodsAreRefusedWithEachRoutesMessage) {
    LogCapture log;
    const struct {
        const char* method;
        const char* path;
        const char* body;
    } cases[] = {
        {"POST", "/printers", R"({"status":"error","message":"método no permitido"})"},
        {"HEAD", "/printers", R"({"status":"error","message":"método no permitido"})"},
        {"POST", "/printers/usb", R"({"status":"error","message":"metodo no permitido"})"},
        {"DELETE", "/printers/usb", R"({"status":"error","message":"metodo no permitido"})"},
        {"get", "/printers/usb", R"({"status":"error","message":"metodo no permitido"})"},
    };
    for (const auto& c : cases) {
        const Response res = call(config::Config{}, c.method, c.path);
        EXPECT_EQ(res.status, 405) << c.method << " " << c.path;
        EXPECT_EQ(res.body, std::string(c.body) + "\n") << c.method << " " << c.path;
    }
}

TEST(DiscoveryUsbListTest, MapOfBothListingsWithCountsInKeyOrder) {
    // The fields are in reply order: port, is_usb, vendor_id, product_id, serial_number, product.
    const USBPortInfo com3{"COM3", true, "067B", "2303", "PL1", "Prolific (COM3)"};
    const USBPortInfo com1{"COM1", false, "", "", "", "Puerto de comunicaciones (COM1)"};
    const SpoolerPrinterInfo epson{"EPSON TM-T20", 0};
    // An attributes value of 0x240 appears in the JSON as 576; the zero attributes of the EPSON
    // entry leave that key out.
    const SpoolerPrinterInfo zebra{"Zebra", 0x240};
    const struct {
        const char* name;
        Ports ports;
        Printers printers;
        const char* want;
        const char* logged;  // "" for no warning
    } cases[] = {
        {"nothing found", std::vector<USBPortInfo>{}, std::vector<SpoolerPrinterInfo>{},
         R"({"com_ports":[],"com_ports_count":0,"spooler_count":0,"spooler_printers":[]})", ""},
        {"both", std::vector{com3, com1}, std::vector{epson, zebra},
         R"({"com_ports":[{"port":"COM3","is_usb":true,"vendor_id":"067B","product_id":"2303",)"
         R"j("serial_number":"PL1","product":"Prolific (COM3)"},{"port":"COM1","is_usb":false,"vendor_id":"",)j"
         R"j("product_id":"","serial_number":"","product":"Puerto de comunicaciones (COM1)"}],"com_ports_count":2,)j"
         R"("spooler_count":2,"spooler_printers":[{"name":"EPSON TM-T20"},{"name":"Zebra","attributes":576}]})",
         ""},
        {"ports failing", base::fail("Could not enumerate serial ports: acceso denegado"), std::vector{epson},
         R"({"com_ports":[],"com_ports_count":0,"spooler_count":1,"spooler_printers":[{"name":"EPSON TM-T20"}]})",
         "WARN listar puertos COM: Could not enumerate serial ports: acceso denegado\n"},
        {"spooler failing", std::vector{com1}, base::fail("EnumPrinters falló: servicio detenido"),
         R"({"com_ports":[{"port":"COM1","is_usb":false,"vendor_id":"","product_id":"","serial_number":"",)"
         R"j("product":"Puerto de comunicaciones (COM1)"}],"com_ports_count":1,"spooler_count":0,"spooler_printers":[]})j",
         "WARN listar impresoras spooler: EnumPrinters falló: servicio detenido\n"},
    };
    for (const auto& c : cases) {
        // A new capture for each case, so a case sees only the warnings it logged itself.
        LogCapture log;
        EXPECT_EQ(base::jsonText(usbListReply(c.ports, c.printers)), c.want) << c.name;
        const std::string lines = log.text();
        if (*c.logged == '\0') {
            EXPECT_EQ(lines, "") << c.name;
        } else {
            // Each warning line carries a source position prefix naming discovery.cpp, and a
            // single failed listing produces exactly one line.
            EXPECT_NE(lines.find(" discovery.cpp:"), std::string::npos) << lines;
            EXPECT_NE(lines.find(c.logged), std::string::npos) << c.name << ": " << lines;
            EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << lines;
        }
    }
}

// When both listings fail, both warnings are logged, in ports-then-spooler order of the calls, and
// the reply still has all four keys, with zero counts.
TEST(DiscoveryUsbListTest, BothFailingLogsTwoWarningsAndShowsEmptyLists) {
    LogCapture log;
    const base::Json reply = usbListReply(base::fail("a"), base::fail("b"));
    EXPECT_EQ(base::jsonText(reply),
              R"({"com_ports":[],"com_ports_count":0,"spooler_count":0,"spooler_printers":[]})");
    const std::string lines = log.text();
    // The ": " before WARN is where the log's position prefix ends.
    EXPECT_NE(lines.find(": WARN listar puertos COM: a\n"), std::string::npos) << lines;
    EXPECT_NE(lines.find(": WARN listar impresoras spooler: b\n"), std::string::npos) << lines;
}

// The route with this machine's real listings: whatever they find, the reply keeps its shape.
// Where CUPS is the spooler it is pointed at a server that is not there (a warning, not a
// failure); libcups reads the variable once per thread, hence the thread of its own.
TEST(DiscoveryUsbListTest, RouteAnswersWithThisMachinesListings) {
    LogCapture log;
    testing_support::ScopedEnv noSpooler("CUPS_SERVER", "/nonexistent/tesk-printer-test/cups.sock");
    Response res;
    // The thread is joined before the checks, so res is fully written when it is read.
    std::thread([&] { res = call(config::Config{}, "GET", "/printers/usb"); }).join();
    ASSERT_EQ(res.status, 200);
    auto reply = base::parseJson(res.body);
    ASSERT_TRUE(reply.has_value()) << res.body;
    std::vector<std::string> keys;
    for (const auto& [key, value] : reply->items()) keys.push_back(key);
    // The key order is checked as well as the key set, because the reply is serialised in
    // ascending key order.
    EXPECT_EQ(keys, (std::vector<std::string>{"com_ports", "com_ports_count", "spooler_count", "spooler_printers"}));
    ASSERT_TRUE((*reply)["com_ports"].is_array());
    ASSERT_TRUE((*reply)["spooler_printers"].is_array());
    // The counts must equal the list lengths whatever the machine finds, including an empty list
    // after a failed listing.
    EXPECT_EQ((*reply)["com_ports_count"], (*reply)["com_ports"].size());
    EXPECT_EQ((*reply)["spooler_count"], (*reply)["spooler_printers"].size());
}

}  // namespace
}  // namespace server
