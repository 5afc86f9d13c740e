/*
 * Drives Execute directly, using a fake server whose serve blocks until close. Before the call,
 * the test queues an interrogate and then a stop or shutdown, so the loop reads both without
 * waiting. Afterwards it drains the status channel to check the three reported states and their
 * accept masks.
 */
#include "service/service.h"

#include <atomic>
#include <condition_variable>
#include <thread>

#include <gtest/gtest.h>

#include "base/log.h"

namespace service {
namespace {

// Stands in for the HTTP server: serve blocks until close, as the real one does.
struct FakeHttp {
    std::mutex mu;
    std::condition_variable cv;
    bool closed = false;
    std::atomic<int> closes{0};

    HttpServerControl control() {
        return {[this]() -> base::Result<void> {
                    std::unique_lock lock(mu);
                    cv.wait(lock, [this] { return closed; });
                    return {};
                },
                [this] {
                    ++closes;
                    std::lock_guard lock(mu);
                    closed = true;
                    cv.notify_all();
                }};
    }
};

TEST(ServiceTest, ExecuteReportsStatesAndStopsOnStopOrShutdown) {
    // Sends log output to a temporary file so the logged interrogate request stays out of the test
    // output.
    base::setLogSink(std::tmpfile());
    // Both stop commands must end the loop the same way.
    for (uint32_t stop : {uint32_t{ControlStop}, uint32_t{ControlShutdown}}) {
        FakeHttp http;
        std::atomic<bool> started{false};
        windowsService handler(http.control(), [&] { started = true; });
        Channel<ChangeRequest> requests;
        Channel<Status> statuses;
        requests.send({ControlInterrogate});  // only logged
        requests.send({stop});
        const auto [specific, code] = handler.Execute({}, requests, statuses);
        EXPECT_FALSE(specific);
        EXPECT_EQ(code, 0u);
        // closes counts calls to close. Exactly one means the stop closed the server and the
        // interrogate did not.
        EXPECT_EQ(http.closes, 1);
        // Closing first lets the drain loop end after the three queued reports instead of
        // blocking.
        statuses.close();
        std::vector<std::pair<State, uint32_t>> seen;
        while (auto s = statuses.receive()) seen.emplace_back(s->state, s->accepts);
        const std::vector<std::pair<State, uint32_t>> want = {
            {State::StartPending, 0}, {State::Running, 5}, {State::StopPending, 0}};
        EXPECT_EQ(seen, want);
        // onStart runs on a detached thread, so the test polls up to 200 × 5 ms = 1 s for it.
        for (int i = 0; i < 200 && !started; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_TRUE(started);
    }
    base::setLogSink(stderr);
}

}  // namespace
}  // namespace service
