// Time bounds for connecting: a blocking call with no time-out of its own, and one attempt
// among several addresses.
#pragma once

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>

namespace platform {

// Runs `work` on a thread of its own and waits for its result until `deadline`. When the
// wait gives up, the thread still finishes on its own and its result is dropped there, so
// `work` must return a value that releases what it holds.
template <typename Work>
[[nodiscard]] std::optional<std::invoke_result_t<Work>> callWithin(
    Work work, std::chrono::steady_clock::time_point deadline) {
    using T = std::invoke_result_t<Work>;
    auto promise = std::make_shared<std::promise<T>>();
    auto future = promise->get_future();
    try {
        std::thread([promise, work]() mutable { promise->set_value(work()); }).detach();
    } catch (const std::system_error&) {
        return work();  // no thread to spare: wait without a bound rather than fail
    }
    if (future.wait_until(deadline) != std::future_status::ready) return std::nullopt;
    return future.get();
}

// The deadline of one connect attempt when `addressesLeft` addresses share what is left
// before `deadline`: an equal share, but at least two seconds where the time allows, so a
// host whose first address is dead still reaches the next one.
[[nodiscard]] inline std::chrono::steady_clock::time_point attemptDeadline(
    std::chrono::steady_clock::time_point deadline, int addressesLeft) {
    using Clock = std::chrono::steady_clock;
    const auto now = Clock::now();
    if (addressesLeft <= 1 || deadline <= now) return deadline;
    auto share = (deadline - now) / addressesLeft;
    share = std::max<Clock::duration>(share, std::chrono::seconds(2));
    return std::min(deadline, now + share);
}

}  // namespace platform
