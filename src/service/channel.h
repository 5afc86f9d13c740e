// A small Go-style queue between threads: send, receive until closed.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

namespace service {

template <typename T>
class Channel {
public:
    void send(T value) {
        {
            std::lock_guard lock(mu_);
            if (closed_) return;
            items_.push_back(std::move(value));
        }
        ready_.notify_one();
    }

    // The next value, or nothing once the channel is closed and drained.
    std::optional<T> receive() {
        std::unique_lock lock(mu_);
        ready_.wait(lock, [this] { return !items_.empty() || closed_; });
        if (items_.empty()) return std::nullopt;
        T value = std::move(items_.front());
        items_.pop_front();
        return value;
    }

    void close() {
        {
            std::lock_guard lock(mu_);
            closed_ = true;
        }
        ready_.notify_all();
    }

private:
    std::mutex mu_;
    std::condition_variable ready_;
    std::deque<T> items_;
    bool closed_ = false;
};

}  // namespace service
