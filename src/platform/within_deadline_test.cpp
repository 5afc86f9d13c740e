#include "platform/within_deadline.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace platform {
namespace {

using namespace std::literals;
using Clock = std::chrono::steady_clock;

// A slow name lookup must not hold the job: the wait ends at the deadline, and the
// abandoned call still runs to its end on its own thread.
TEST(TransportDeadlineTest, SlowCallIsAbandonedAtTheDeadline) {
    auto finished = std::make_shared<std::atomic<bool>>(false);
    auto slow = [finished] {
        std::this_thread::sleep_for(1500ms);
        finished->store(true);
        return std::string("tarde");
    };

    auto result = callWithin(slow, Clock::now() + 100ms);

    EXPECT_FALSE(result.has_value());
    EXPECT_FALSE(finished->load());  // returned long before the call ended
    for (int i = 0; i < 500 && !finished->load(); ++i) std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(finished->load());
}

TEST(TransportDeadlineTest, CallThatEndsInTimeGivesItsResult) {
    auto result = callWithin([] { return std::string("pronto"); }, Clock::now() + 10s);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, "pronto");
}

TEST(TransportDeadlineTest, AddressesShareTheTimeLeftWithATwoSecondFloor) {
    const auto start = Clock::now();
    struct Case {
        std::chrono::seconds left;
        int addresses;
        std::chrono::seconds atLeast;
        std::chrono::seconds atMost;
    };
    for (const Case& c : {
             Case{10s, 1, 10s, 10s},  // the only address gets all of it
             Case{10s, 2, 5s, 5s},    // an equal share
             Case{10s, 20, 2s, 2s},   // the floor
             Case{1s, 3, 1s, 1s},     // never past the whole deadline
         }) {
        const auto deadline = start + c.left;
        const auto attempt = attemptDeadline(deadline, c.addresses);
        // Clock::now() moves on between the calls; allow for it.
        EXPECT_GE(attempt - start, c.atLeast - 500ms) << c.addresses;
        EXPECT_LE(attempt - start, c.atMost + 500ms) << c.addresses;
        EXPECT_LE(attempt, deadline);
    }
}

}  // namespace
}  // namespace platform
