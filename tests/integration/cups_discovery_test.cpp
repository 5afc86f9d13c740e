// The spooler listing and GET /printers/usb against private cupsd servers.
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <cups/cups.h>
#include <gtest/gtest.h>

#include "base/json.h"
#include "base/log.h"
#include "config/store.h"
#include "printer/discovery.h"
#include "private_cupsd.h"
#include "process_probe.h"
#include "server/handler.h"
#include "temp_dir.h"

namespace {

using printer::SpoolerPrinterInfo;
using testing_support::PrivateCupsd;

// libcups picks the server from CUPS_SERVER once per thread, so each request to a different
// server runs on a thread of its own, as the HTTP server's requests do.
template <typename Fn>
auto onFreshThread(const std::string& server, Fn fn) {
    // The variable stays set until the thread below has joined, so fn sees this server.
    testing_support::ScopedEnv env("CUPS_SERVER", server);
    decltype(fn()) result;
    // result is assigned inside the thread, so the returned type must be default-constructible.
    std::thread([&] { result = fn(); }).join();
    return result;
}

server::Response getPrintersUSB() {
    config::Store store(config::Config{});
    server::Server api(store, server::Router{});
    api.routes();
    // A GET with an empty body; routes() must have run first so ServeHTTP finds the handler.
    server::Request req{"GET", "/printers/usb", {}, [] { return base::Result<std::string>(""); }};
    server::Response res;
    api.ServeHTTP(req, res);
    return res;
}

// Keeps only the two spooler keys of the reply, so the comparisons ignore anything else the
// endpoint reports; a body that is not JSON gives null.
base::Json spoolerPart(const server::Response& res) {
    auto reply = base::parseJson(res.body);
    if (!reply) return nullptr;
    return base::Json{{"spooler_count", (*reply)["spooler_count"]},
                      {"spooler_printers", (*reply)["spooler_printers"]}};
}

class CupsDiscoveryTest : public testing::Test {
protected:
    // Log lines go to a temporary file for the whole suite so tests can read what was warned.
    static void SetUpTestSuite() { base::setLogSink(log_ = std::tmpfile()); }
    static void TearDownTestSuite() {
        base::setLogSink(stderr);
        std::fclose(log_);
    }

    // Rereads the log from its start; tests take the part after a saved length to see only new
    // lines.
    static std::string logged() {
        std::fflush(log_);
        std::rewind(log_);
        std::string out;
        char buffer[4096];
        while (size_t n = std::fread(buffer, 1, sizeof buffer, log_))
            out.append(buffer, n);
        return out;
    }

    static std::FILE* log_;
};

std::FILE* CupsDiscoveryTest::log_ = nullptr;

// CUPS sets at least the black-and-white bit on any local raw queue, so it never reports 0
// here; the bits follow the queue's settings (not shared, default destination).
TEST_F(CupsDiscoveryTest, ListsEveryQueueWithItsTypeBits) {
    PrivateCupsd cupsd;
    ASSERT_TRUE(cupsd.ready()) << cupsd.logs();
    ASSERT_TRUE(
        cupsd.lpadmin({"-p", "cocina", "-v", "socket://127.0.0.1:9", "-E", "-o", "printer-is-shared=false"}))
        << cupsd.logs();
    ASSERT_TRUE(cupsd.lpadmin({"-p", "caja", "-v", "socket://127.0.0.1:9", "-E"})) << cupsd.logs();
    ASSERT_TRUE(cupsd.lpadmin({"-d", "caja"})) << cupsd.logs();
    // caja is the default destination and cocina is not shared, so each queue has a different
    // extra bit; the list is expected in name order.
    const std::vector<SpoolerPrinterInfo> want = {
        {"caja", CUPS_PRINTER_BW | CUPS_PRINTER_DEFAULT},
        {"cocina", CUPS_PRINTER_BW | CUPS_PRINTER_NOT_SHARED},
    };

    auto listed = onFreshThread(cupsd.socket(), [] { return printer::ListSpoolerPrinters(); });
    ASSERT_TRUE(listed.has_value()) << listed.error().text();
    EXPECT_EQ(*listed, want);

    const server::Response res = onFreshThread(cupsd.socket(), getPrintersUSB);
    ASSERT_EQ(res.status, 200);
    // The expected entries go through the same toJSON as the endpoint, so only the count and the
    // order are checked here.
    const base::Json printers = {printer::toJSON(want[0]), printer::toJSON(want[1])};
    EXPECT_EQ(spoolerPart(res), (base::Json{{"spooler_count", 2}, {"spooler_printers", printers}}))
        << res.body;
}

// A server without queues answers "not found"; that is an empty list, not a failure.
TEST_F(CupsDiscoveryTest, ServerWithoutQueuesGivesAnEmptyList) {
    PrivateCupsd cupsd;
    ASSERT_TRUE(cupsd.ready()) << cupsd.logs();
    // Saved before the calls so only warnings written by this test are searched.
    const std::string before = logged();

    auto listed = onFreshThread(cupsd.socket(), [] { return printer::ListSpoolerPrinters(); });
    ASSERT_TRUE(listed.has_value()) << listed.error().text();
    EXPECT_TRUE(listed->empty());

    const server::Response res = onFreshThread(cupsd.socket(), getPrintersUSB);
    ASSERT_EQ(res.status, 200);
    EXPECT_EQ(spoolerPart(res),
              (base::Json{{"spooler_count", 0}, {"spooler_printers", base::Json::array()}}));
    EXPECT_EQ(logged().substr(before.size()).find("WARN"), std::string::npos) << logged();
}

TEST_F(CupsDiscoveryTest, UnreachableServerIsAWarningAndAnEmptyList) {
    testing_support::TempDir nowhere;
    // The folder is empty, so nothing listens on this socket and every connection fails.
    const std::string socket = (nowhere.path() / "cups.sock").string();

    auto listed = onFreshThread(socket, [] { return printer::ListSpoolerPrinters(); });
    ASSERT_FALSE(listed.has_value());
    EXPECT_EQ(listed.error().message(), "EnumPrinters falló");
    ASSERT_NE(listed.error().cause(), nullptr);

    const std::string before = logged();
    // The endpoint's warning is cut from the log after this point.
    const server::Response res = onFreshThread(socket, getPrintersUSB);
    ASSERT_EQ(res.status, 200);
    EXPECT_EQ(spoolerPart(res),
              (base::Json{{"spooler_count", 0}, {"spooler_printers", base::Json::array()}}));
    const std::string lines = logged().substr(before.size());
    // The warning carries the same error text the direct call returned, while the endpoint still
    // answers 200.
    EXPECT_NE(lines.find("WARN listar impresoras spooler: " + listed.error().text() + "\n"),
              std::string::npos)
        << lines;
}

}  // namespace
