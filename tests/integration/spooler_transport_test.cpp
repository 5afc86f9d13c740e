// The spooler transport against a private cupsd: its own configuration, spool, logs and a
// local socket in a temporary folder, and one raw queue whose device is a TCP listener of
// the test.
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <cups/cups.h>
#include <gtest/gtest.h>

#include "child_process.h"
#include "printer/printer.h"
#include "tcp_peer.h"
#include "temp_dir.h"

namespace {

using namespace std::literals;
using testing_support::ChildProcess;
using testing_support::TcpPeer;

struct Job {
    std::string title;
    std::string format;
};

class SpoolerTransportTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new testing_support::TempDir();
        peer_ = new TcpPeer();
        writeConfiguration();
        // -f: stay in the foreground as our child, so the fixture can stop it.
        cupsd_ = new ChildProcess(
            {"cupsd", "-f", "-c", path("cupsd.conf"), "-s", path("cups-files.conf")},
            dir_->path() / "cupsd.out");
        ASSERT_TRUE(testing_support::waitFor([] { return serverAnswers(); }))
            << dir_->read("cupsd.out") << dir_->read("log/error_log");
        // libcups reads the variable at its first use in a thread; every test runs on this one.
        ::setenv("CUPS_SERVER", socketPath().c_str(), 1);
        ChildProcess lpadmin({"lpadmin", "-h", socketPath(), "-p", "q", "-v",
                              "socket://127.0.0.1:" + std::to_string(peer_->port()), "-E"},
                             dir_->path() / "lpadmin.out");
        ASSERT_EQ(lpadmin.wait(), 0) << dir_->read("lpadmin.out");
    }

    static void TearDownTestSuite() {
        delete cupsd_;
        delete peer_;
        delete dir_;
    }

    static std::string path(const std::string& name) { return (dir_->path() / name).string(); }
    static std::string socketPath() { return path("cups.sock"); }

    // cupsd runs as root here but starts its backends as `lp`, which must reach the spool
    // files through these folders; it sets their owners and modes itself.
    static void writeConfiguration() {
        for (const char* sub : {"spool", "spool/tmp", "cache", "state", "log"})
            std::filesystem::create_directories(dir_->path() / sub);
        std::filesystem::permissions(dir_->path(), std::filesystem::perms(0755));
        dir_->write(
            "cupsd.conf",
            "Listen " + socketPath() +
                "\n"
                "LogLevel debug\n"
                "Browsing No\n"
                "WebInterface No\n"
                "DefaultAuthType None\n"
                "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
        dir_->write("cups-files.conf", "ServerRoot " + path("") +
                                           "\n"
                                           "RequestRoot " +
                                           path("spool") +
                                           "\n"
                                           "TempDir " +
                                           path("spool/tmp") +
                                           "\n"
                                           "CacheDir " +
                                           path("cache") +
                                           "\n"
                                           "StateDir " +
                                           path("state") +
                                           "\n"
                                           "ErrorLog " +
                                           path("log/error_log") +
                                           "\n"
                                           "AccessLog " +
                                           path("log/access_log") +
                                           "\n"
                                           "PageLog " +
                                           path("log/page_log") +
                                           "\n"
                                           "FileDevice No\n");
    }

    static bool serverAnswers() {
        http_t* http = httpConnect2(socketPath().c_str(), 0, nullptr, AF_UNSPEC,
                                    HTTP_ENCRYPTION_NEVER, 1, 1000, nullptr);
        if (http == nullptr) return false;
        httpClose(http);
        return true;
    }

    // Every job the queue has seen, finished ones included.
    static std::vector<Job> jobs() {
        http_t* http = httpConnect2(socketPath().c_str(), 0, nullptr, AF_UNSPEC,
                                    HTTP_ENCRYPTION_NEVER, 1, 5000, nullptr);
        std::vector<Job> out;
        if (http == nullptr) return out;
        cups_job_t* list = nullptr;
        const int n = cupsGetJobs2(http, &list, "q", 0, CUPS_WHICHJOBS_ALL);
        for (int i = 0; i < n; ++i)
            out.push_back(
                {list[i].title ? list[i].title : "", list[i].format ? list[i].format : ""});
        cupsFreeJobs(n, list);
        httpClose(http);
        return out;
    }

    static testing_support::TempDir* dir_;
    static TcpPeer* peer_;
    static ChildProcess* cupsd_;
};

testing_support::TempDir* SpoolerTransportTest::dir_ = nullptr;
TcpPeer* SpoolerTransportTest::peer_ = nullptr;
ChildProcess* SpoolerTransportTest::cupsd_ = nullptr;

TEST_F(SpoolerTransportTest, RawJobReachesThePrinterByteForByte) {
    std::string job;
    for (int i = 0; i < 200'000; ++i) job.push_back(static_cast<char>((i * 31 + i / 256) & 0xff));
    job += "\x1b@\x1dV\x41\x03"s;
    printer::SpoolerPrinter printer("spooler:q", "q");
    const size_t before = jobs().size();

    auto printed = printer.Print(job);

    ASSERT_TRUE(printed.has_value()) << printed.error().text();
    auto received = peer_->received(1);
    ASSERT_TRUE(received.has_value()) << dir_->read("log/error_log");
    EXPECT_EQ((*received)[0].size(), job.size());
    EXPECT_TRUE((*received)[0] == job);
    const auto seen = jobs();
    ASSERT_EQ(seen.size(), before + 1);
    EXPECT_EQ(seen.back().title, "ESC/POS Job");
    EXPECT_EQ(seen.back().format, CUPS_FORMAT_RAW);
}

TEST_F(SpoolerTransportTest, EmptyJobChecksTheQueueAndLeavesNoDocument) {
    printer::SpoolerPrinter printer("spooler:q", "q");
    const size_t before = jobs().size();
    auto printed = printer.Print("");
    ASSERT_TRUE(printed.has_value()) << printed.error().text();
    EXPECT_EQ(jobs().size(), before);
}

TEST_F(SpoolerTransportTest, UnknownQueueFailsAtOpen) {
    printer::SpoolerPrinter printer("spooler:nadie", "nadie");
    auto printed = printer.Print("x");
    ASSERT_FALSE(printed.has_value());
    EXPECT_EQ(printed.error().message(), R"(OpenPrinter("nadie") falló)");
    ASSERT_NE(printed.error().cause(), nullptr);
    EXPECT_EQ(printed.error().cause()->text(), "The printer or class does not exist.");
}

}  // namespace
