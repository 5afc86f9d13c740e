// A file descriptor closed with its owner.
#pragma once

#include <unistd.h>

#include <utility>

namespace platform {

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    [[nodiscard]] int get() const { return fd_; }
    // Hands the descriptor over; the object no longer closes it.
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

}  // namespace platform
