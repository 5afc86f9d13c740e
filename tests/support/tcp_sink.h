// A printer stand-in for tests: a TCP listener on 127.0.0.1 that keeps every byte each
// connection sends. Header-only, for both targets.
#pragma once

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

// Accepts loopback connections on a thread and keeps each one's bytes as a job, in the order the
// connections finish.
class TcpSink {
public:
    // The zeroed address leaves port 0, so the system picks a free port, and getsockname then
    // reads which one it chose.
    TcpSink() {
#ifdef _WIN32
        WSADATA wsa;
        WSAStartup(MAKEWORD(2, 2), &wsa);
#endif
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(listener_, 16);
        socklen_t len = sizeof addr;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        // The thread starts only after port_ is set, so a client can connect as soon as the
        // constructor returns.
        thread_ = std::thread([this] { acceptLoop(); });
    }

    // The listener is closed before the join. This makes the blocked accept fail, so acceptLoop
    // returns; joining first would wait forever.
    ~TcpSink() {
        closeSocket(listener_);
        thread_.join();
    }

    [[nodiscard]] int port() const { return port_; }

    // Waits until `count` connections have been closed by the client and returns their bytes.
    std::vector<std::string> jobs(size_t count, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        std::unique_lock lock(mu_);
        done_.wait_for(lock, limit, [&] { return jobs_.size() >= count; });
        return jobs_;
    }

private:
#ifdef _WIN32
    using Socket = SOCKET;
    static void closeSocket(Socket s) { ::closesocket(s); }
#else
    using Socket = int;
    // On POSIX, shutdown runs before close to wake a call blocked on the socket.
    static void closeSocket(Socket s) {
        ::shutdown(s, SHUT_RDWR);
        ::close(s);
    }
#endif

    // Connections are served one at a time, so a second client waits in the backlog until the
    // first one closes.
    void acceptLoop() {
        for (;;) {
            const Socket conn = ::accept(listener_, nullptr, nullptr);
#ifdef _WIN32
            if (conn == INVALID_SOCKET) return;
#else
            if (conn < 0) return;
#endif
            std::string job;
            char buf[65536];
            for (;;) {
                const auto n = ::recv(conn, buf, sizeof buf, 0);
                // A return of 0 means the client closed and a negative return is an error. Both
                // end the job, and the bytes read so far are kept.
                if (n <= 0) break;
                job.append(buf, static_cast<size_t>(n));
            }
            closeSocket(conn);
            std::lock_guard lock(mu_);
            jobs_.push_back(std::move(job));
            done_.notify_all();
        }
    }

    Socket listener_;
    int port_ = 0;
    std::thread thread_;
    // mu_ guards jobs_, which the accept thread appends to and jobs() reads.
    std::mutex mu_;
    std::condition_variable done_;
    std::vector<std::string> jobs_;
};

}  // namespace testing_support
