// The spooler transport against a private cupsd with one raw queue whose device is a TCP
// listener of the test.
#include <chrono>
#include <string>
#include <vector>

#include <cups/cups.h>
#include <gtest/gtest.h>

#include "printer/printer.h"
#include "private_cupsd.h"
#include "tcp_peer.h"

namespace {

using namespace std::literals;
using testing_support::PrivateCupsd;
using testing_support::TcpPeer;

// Title and format of one job as cupsd reports them, with a null field stored as an empty string.
struct Job {
    std::string title;
    std::string format;
};

class SpoolerTransportTest : public testing::Test {
protected:
    // The peer is created first because the raw queue needs its port, and CUPS_SERVER is set
    // before any libcups call. A failed ASSERT returns from this function, so the later steps are
    // skipped.
    static void SetUpTestSuite() {
        peer_ = new TcpPeer();
        cupsd_ = new PrivateCupsd();
        ASSERT_TRUE(cupsd_->ready()) << cupsd_->logs();
        // libcups reads the variable at its first use in a thread; every test runs on this one.
        ::setenv("CUPS_SERVER", cupsd_->socket().c_str(), 1);
        ASSERT_TRUE(cupsd_->addRawQueue("q", peer_->port())) << cupsd_->logs();
    }

    // The daemon is deleted before the peer, so cupsd stops before its device listener goes away.
    static void TearDownTestSuite() {
        delete cupsd_;
        delete peer_;
    }

    // Every job the queue has seen, finished ones included.
    static std::vector<Job> jobs() {
        std::vector<Job> out;
        // When the connection fails, an empty list is returned.
        http_t* http = cupsd_->connect();
        if (http == nullptr) return out;
        cups_job_t* list = nullptr;
        // A myjobs argument of 0 lists the jobs of every user, and CUPS_WHICHJOBS_ALL adds
        // completed jobs, so the count only grows over the suite.
        const int n = cupsGetJobs2(http, &list, "q", 0, CUPS_WHICHJOBS_ALL);
        for (int i = 0; i < n; ++i)
            out.push_back({list[i].title ? list[i].title : "", list[i].format ? list[i].format : ""});
        cupsFreeJobs(n, list);
        httpClose(http);
        return out;
    }

    static TcpPeer* peer_;
    static PrivateCupsd* cupsd_;
};

TcpPeer* SpoolerTransportTest::peer_ = nullptr;
PrivateCupsd* SpoolerTransportTest::cupsd_ = nullptr;

TEST_F(SpoolerTransportTest, RawJobReachesThePrinterByteForByte) {
    std::string job;
    // Each byte is (i*31 + i/256) & 0xff, which covers every byte value including zero. For
    // example, i=1 gives 31 and i=256 gives 7937 & 0xff = 1. A fixed command tail is then
    // appended.
    for (int i = 0; i < 200'000; ++i) job.push_back(static_cast<char>((i * 31 + i / 256) & 0xff));
    job += "\x1b@\x1dV\x41\x03"s;
    printer::SpoolerPrinter printer("spooler:q", "q");
    // All tests share one queue, so job counts are compared against this starting value.
    const size_t before = jobs().size();

    auto printed = printer.Print(job);

    ASSERT_TRUE(printed.has_value()) << printed.error().text();
    // This waits up to 30 s for the peer's first finished connection; the other tests expect
    // nothing to reach the peer.
    auto received = peer_->received(1);
    ASSERT_TRUE(received.has_value()) << cupsd_->logs();
    EXPECT_EQ((*received)[0].size(), job.size());
    // EXPECT_TRUE is used so that a mismatch does not print both 200 KB strings.
    EXPECT_TRUE((*received)[0] == job);
    const auto seen = jobs();
    ASSERT_EQ(seen.size(), before + 1);
    EXPECT_EQ(seen.back().title, "ESC/POS Job");
    EXPECT_EQ(seen.back().format, CUPS_FORMAT_RAW);
}

TEST_F(SpoolerTransportTest, EmptyJobChecksTheQueueAndLeavesNoDocument) {
    printer::SpoolerPrinter printer("spooler:q", "q");
    const size_t before = jobs().size();
    // An empty payload still succeeds, but no job is added to the queue.
    auto printed = printer.Print("");
    ASSERT_TRUE(printed.has_value()) << printed.error().text();
    EXPECT_EQ(jobs().size(), before);
}

TEST_F(SpoolerTransportTest, UnknownQueueFailsAtOpen) {
    // The queue "nadie" is never added, so opening it fails. The expected cause text is what cupsd
    // reports.
    printer::SpoolerPrinter printer("spooler:nadie", "nadie");
    auto printed = printer.Print("x");
    ASSERT_FALSE(printed.has_value());
    EXPECT_EQ(printed.error().message(), R"(OpenPrinter("nadie") falló)");
    ASSERT_NE(printed.error().cause(), nullptr);
    EXPECT_EQ(printed.error().cause()->text(), "The printer or class does not exist.");
}

}  // namespace
