// A TCP listener on 127.0.0.1 that stands in for a network printer (or any raw TCP peer).
#pragma once

#ifdef _WIN32
#include "platform/win/win.h"

#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

#ifdef _WIN32
using NativeSocket = SOCKET;
inline constexpr NativeSocket kNoSocket = INVALID_SOCKET;
inline void closeSocket(NativeSocket s) { closesocket(s); }
inline void startSockets() {
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    if (!started) throw std::runtime_error("WSAStartup");
}
#else
using NativeSocket = int;
inline constexpr NativeSocket kNoSocket = -1;
inline void closeSocket(NativeSocket s) { ::close(s); }
inline void startSockets() {}
#endif

// A TCP socket bound to 127.0.0.1 on a port the system picks. Bound but not listening, it
// refuses every connection to that port.
class LoopbackSocket {
public:
    explicit LoopbackSocket(int receiveBuffer = 0) {
        startSockets();
        socket_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        if (socket_ == kNoSocket) throw std::runtime_error("socket");
        // Set before listen(): accepted connections inherit it.
        if (receiveBuffer > 0)
            ::setsockopt(socket_, SOL_SOCKET, SO_RCVBUF,
                         reinterpret_cast<const char*>(&receiveBuffer), sizeof receiveBuffer);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(socket_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
            throw std::runtime_error("bind");
        socklen_t len = sizeof addr;
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
    }
    ~LoopbackSocket() { closeSocket(socket_); }
    LoopbackSocket(const LoopbackSocket&) = delete;
    LoopbackSocket& operator=(const LoopbackSocket&) = delete;

    [[nodiscard]] int port() const { return port_; }
    [[nodiscard]] NativeSocket get() const { return socket_; }

private:
    NativeSocket socket_ = kNoSocket;
    int port_ = 0;
};

// True when `s` has something to read (or a connection to accept) within 50 ms.
inline bool readable(NativeSocket s) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(s, &set);
    timeval wait{0, 50'000};
    return ::select(static_cast<int>(s) + 1, &set, nullptr, nullptr, &wait) > 0;
}

// A listening printer.
class TcpPeer {
public:
    enum class Mode {
        // Takes one connection at a time and reads it until the peer closes, keeping the
        // bytes of every finished connection.
        Read,
        // Accepts connections and never reads them, like a printer that stopped taking data.
        HoldUnread,
        // Never accepts: its queue of one fills with the first connection, and later ones
        // go unanswered (Linux) or are refused (Windows).
        NeverAccept,
    };

    explicit TcpPeer(Mode mode = Mode::Read)
        : socket_(mode == Mode::HoldUnread ? 4096 : 0), mode_(mode) {
        if (::listen(socket_.get(), mode == Mode::NeverAccept ? 0 : 16) != 0)
            throw std::runtime_error("listen");
        if (mode_ != Mode::NeverAccept) thread_ = std::thread([this] { serve(); });
    }
    ~TcpPeer() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        for (NativeSocket s : held_) closeSocket(s);
    }
    TcpPeer(const TcpPeer&) = delete;
    TcpPeer& operator=(const TcpPeer&) = delete;

    [[nodiscard]] int port() const { return socket_.port(); }

    // How many connections have finished so far.
    [[nodiscard]] size_t finished() {
        std::lock_guard lock(mu_);
        return received_.size();
    }

    // The bytes of the first `count` finished connections, in order, once they are all
    // finished; nothing when that takes longer than `wait`.
    [[nodiscard]] std::optional<std::vector<std::string>> received(
        size_t count, std::chrono::seconds wait = std::chrono::seconds(30)) {
        std::unique_lock lock(mu_);
        if (!cv_.wait_for(lock, wait, [&] { return received_.size() >= count; }))
            return std::nullopt;
        return std::vector<std::string>(received_.begin(), received_.begin() + count);
    }

    // Waits until `count` connections are held unread; false when that takes over `wait`.
    bool holding(size_t count, std::chrono::seconds wait = std::chrono::seconds(10)) {
        const auto end = std::chrono::steady_clock::now() + wait;
        while (std::chrono::steady_clock::now() < end) {
            {
                std::lock_guard lock(mu_);
                if (held_.size() >= count) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

private:
    void serve() {
        while (!stop_) {
            if (!readable(socket_.get())) continue;
            const NativeSocket conn = ::accept(socket_.get(), nullptr, nullptr);
            if (conn == kNoSocket) continue;
            if (mode_ == Mode::HoldUnread) {
                std::lock_guard lock(mu_);
                held_.push_back(conn);
                continue;
            }
            std::string bytes = readToEnd(conn);
            closeSocket(conn);
            std::lock_guard lock(mu_);
            received_.push_back(std::move(bytes));
            cv_.notify_all();
        }
    }

    std::string readToEnd(NativeSocket conn) {
        std::string bytes;
        char buffer[65536];
        while (!stop_) {
            if (!readable(conn)) continue;
            const auto n = ::recv(conn, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            bytes.append(buffer, static_cast<size_t>(n));
        }
        return bytes;
    }

    LoopbackSocket socket_;
    Mode mode_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::vector<NativeSocket> held_;
    std::mutex mu_;
    std::condition_variable cv_;
    std::vector<std::string> received_;
};

}  // namespace testing_support
