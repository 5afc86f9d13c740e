// Socket facts that the HTTP library does not report, and the TCP client of the printers.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "base/error.h"

namespace platform {

// The text of the calling thread's last socket error (errno, WSAGetLastError), or empty.
[[nodiscard]] std::string lastSocketErrorText();

}  // namespace platform

namespace platform {

// Options for a listening socket: a restarted service may rebind a port its previous
// run left in TIME_WAIT, but a second live listener on the same port must fail.
void prepareListenSocket(uintptr_t socket);

}  // namespace platform

namespace platform {

// A connected TCP client socket, closed when it goes out of scope.
class TcpConnection {
public:
    using Deadline = std::chrono::steady_clock::time_point;

    TcpConnection(TcpConnection&& other) noexcept
        : socket_(std::exchange(other.socket_, kClosed)), deadline_(other.deadline_) {}
    TcpConnection& operator=(TcpConnection&&) = delete;
    TcpConnection(const TcpConnection&) = delete;
    ~TcpConnection();

    // Every later write fails once `deadline` has passed, even one blocked half-way.
    [[nodiscard]] base::Result<void> setWriteDeadline(Deadline deadline);
    // Writes all of `data`, or fails with the network's error text.
    [[nodiscard]] base::Result<void> writeAll(std::string_view data);

private:
    friend base::Result<TcpConnection> connectTcp(std::string_view, int, std::chrono::milliseconds);
    explicit TcpConnection(uintptr_t socket) : socket_(socket) {}

    static constexpr uintptr_t kClosed = ~uintptr_t{0};  // -1 and INVALID_SOCKET alike

    uintptr_t socket_;
    Deadline deadline_ = Deadline::max();
};

// Connects to `host` (name or IP literal, IPv6 without brackets) on `port`. `timeout` bounds
// the whole attempt, name resolution included; on failure the text is the network's own.
[[nodiscard]] base::Result<TcpConnection> connectTcp(std::string_view host, int port,
                                                     std::chrono::milliseconds timeout);

}  // namespace platform
