/*
 * Opens TCP client connections over Winsock and writes to them within a deadline. connectTcp
 * starts Winsock once and resolves the host: a literal at once, a name on a helper thread. It then
 * tries each address in turn with a non-blocking connect, which waitWritable bounds by a
 * per-attempt deadline from attemptDeadline, and returns the first error kept when no address
 * connects. Sockets stay non-blocking, so writeAll sends in a loop and waits with waitWritable
 * whenever the send buffer is full, against the deadline stored by setWriteDeadline.
 */
#include "platform/net.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "platform/win/win.h"
#include "platform/within_deadline.h"

#include <ws2tcpip.h>

namespace platform {

std::string lastSocketErrorText() {
    // Zero means no socket error is pending, and it yields an empty text.
    const int code = WSAGetLastError();
    return code == 0 ? std::string() : win::errorText(static_cast<DWORD>(code));
}

}  // namespace platform

namespace platform {

void prepareListenSocket(uintptr_t socket) {
    // Without this, Windows lets another process bind the same port and take its traffic.
    const BOOL on = TRUE;
    ::setsockopt(static_cast<SOCKET>(socket), SOL_SOCKET, SO_EXCLUSIVEADDRUSE,
                 reinterpret_cast<const char*>(&on), sizeof on);
}

}  // namespace platform

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// The Winsock code is kept on the error next to its text.
base::Error socketError(int code) {
    return base::Error(win::errorText(static_cast<DWORD>(code)), code);
}

// Winsock needs one start-up per process before its first call; it is never undone.
int startWinsock() {
    // The static keeps WSAStartup's result, so a failed start-up is reported again on every later
    // call without retrying.
    static const int status = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data);
    }();
    return status;
}

// Waits until the socket can take more bytes, or its connect attempt has ended.
base::Result<void> waitWritable(SOCKET socket, Clock::time_point deadline) {
    fd_set writable, failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(socket, &writable);
    FD_SET(socket, &failed);  // a refused connect is reported here, not as writable
    timeval wait{};
    timeval* bound = nullptr;
    // The max time point means no deadline, and a null timeval makes select wait without limit.
    if (deadline != Clock::time_point::max()) {
        // The time left is rounded up so a wait never ends just short of the deadline, and clamped
        // to zero once the deadline has passed. For example, 1.5 s left gives 1500000 µs, so
        // tv_sec is 1 and tv_usec is 500000.
        const auto left = std::max<long long>(
            0, std::chrono::ceil<std::chrono::microseconds>(deadline - Clock::now()).count());
        wait.tv_sec = static_cast<long>(std::min<long long>(left / 1000000, 1 << 30));
        wait.tv_usec = static_cast<long>(left % 1000000);
        bound = &wait;
    }
    // Winsock's select ignores its first argument. Either set being signalled returns, and the
    // caller learns the outcome from SO_ERROR or from the next send.
    const int n = select(0, nullptr, &writable, &failed, bound);
    if (n == SOCKET_ERROR) return base::fail(socketError(WSAGetLastError()));
    // Zero ready sockets means the time ran out.
    if (n == 0) return base::fail(socketError(WSAETIMEDOUT));
    return {};
}

struct AddrInfoFree {
    void operator()(ADDRINFOW* list) const { FreeAddrInfoW(list); }
};
using AddrList = std::unique_ptr<ADDRINFOW, AddrInfoFree>;

struct Lookup {
    AddrList list;
    int status = 0;
};

Lookup resolve(const std::wstring& host, const std::wstring& port, int flags) {
    ADDRINFOW hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    // The port always arrives as a decimal string from connectTcp, so no service-name lookup is
    // needed.
    hints.ai_flags = flags | AI_NUMERICSERV;
    ADDRINFOW* list = nullptr;
    const int status = GetAddrInfoW(host.c_str(), port.c_str(), &hints, &list);
    // The list is owned only on success, so FreeAddrInfoW never gets a failed call's pointer.
    return {AddrList(status == 0 ? list : nullptr), status};
}

// An IP literal needs no lookup; a name is looked up on a helper thread because
// GetAddrInfoW has no time-out and a slow resolver must not hold the job past its own.
base::Result<AddrList> lookup(const std::wstring& host, const std::wstring& port,
                              Clock::time_point deadline) {
    // AI_NUMERICHOST fails at once for anything but an IP literal, and such a host falls through
    // to the real lookup.
    Lookup numeric = resolve(host, port, AI_NUMERICHOST);
    if (numeric.status == 0) return std::move(numeric.list);
    // host and port are captured by copy, so the call holds its own strings. An empty result means
    // the deadline passed first.
    auto named = callWithin([host, port] { return resolve(host, port, AI_ADDRCONFIG); }, deadline);
    if (!named) return base::fail(socketError(WSAETIMEDOUT));
    if (named->status != 0) return base::fail(socketError(named->status));
    return std::move(named->list);
}

// Closes the socket at scope exit unless release has handed it on.
class Socket {
public:
    explicit Socket(SOCKET s) : s_(s) {}
    ~Socket() {
        if (s_ != INVALID_SOCKET) closesocket(s_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    [[nodiscard]] SOCKET get() const { return s_; }
    SOCKET release() { return std::exchange(s_, INVALID_SOCKET); }

private:
    SOCKET s_;
};

base::Result<SOCKET> connectOne(const ADDRINFOW& ai, Clock::time_point deadline) {
    // WSA_FLAG_NO_HANDLE_INHERIT keeps child processes from inheriting the socket.
    Socket s(WSASocketW(ai.ai_family, ai.ai_socktype, ai.ai_protocol, nullptr, 0,
                        WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT));
    if (s.get() == INVALID_SOCKET) return base::fail(socketError(WSAGetLastError()));
    u_long nonBlocking = 1;
    // Non-blocking mode makes connect return WSAEWOULDBLOCK at once, so the wait can be bounded by
    // the deadline; the socket stays non-blocking, and writeAll relies on that.
    if (ioctlsocket(s.get(), FIONBIO, &nonBlocking) != 0)
        return base::fail(socketError(WSAGetLastError()));
    if (connect(s.get(), ai.ai_addr, static_cast<int>(ai.ai_addrlen)) != 0) {
        if (WSAGetLastError() != WSAEWOULDBLOCK) return base::fail(socketError(WSAGetLastError()));
        TRY(waitWritable(s.get(), deadline));
        int err = 0;
        int len = sizeof err;
        // After the wait, SO_ERROR holds the connect's outcome: zero when connected, otherwise the
        // refusal or other code.
        if (getsockopt(s.get(), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&err), &len) != 0)
            err = WSAGetLastError();
        if (err != 0) return base::fail(socketError(err));
    }
    // Receipts go out in one write; do not hold back its tail.
    const BOOL on = TRUE;
    setsockopt(s.get(), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
    return s.release();
}

}  // namespace

base::Result<TcpConnection> connectTcp(std::string_view host, int port,
                                       std::chrono::milliseconds timeout) {
    // This is checked first, so a bad port fails without starting Winsock.
    if (port < 0 || port > 65535) return base::fail("puerto {} fuera de rango", port);
    if (const int status = startWinsock(); status != 0) return base::fail(socketError(status));
    const auto deadline = Clock::now() + timeout;
    AddrList list = TRY(lookup(win::wide(host), std::to_wstring(port), deadline));
    // left counts the addresses still to try, the current one included, for attemptDeadline. With
    // three addresses, for example, the first attempt passes 3 and the last passes 1.
    int left = 0;
    for (const ADDRINFOW* ai = list.get(); ai != nullptr; ai = ai->ai_next) ++left;
    std::optional<base::Error> first;
    for (const ADDRINFOW* ai = list.get(); ai != nullptr; ai = ai->ai_next) {
        auto s = connectOne(*ai, attemptDeadline(deadline, left--));
        if (s) return TcpConnection(static_cast<uintptr_t>(*s));
        // Only the first failed address's error is kept for the report.
        if (!first) first = std::move(s).error();
        // Once the overall deadline has passed, no later address is tried.
        if (Clock::now() >= deadline) break;
    }
    return base::fail(std::move(*first));
}

TcpConnection::~TcpConnection() {
    if (socket_ != kClosed) closesocket(static_cast<SOCKET>(socket_));
}

base::Result<void> TcpConnection::setWriteDeadline(Deadline deadline) {
    // A moved-from connection has no socket to write on.
    if (socket_ == kClosed) return base::fail(socketError(WSAENOTSOCK));
    deadline_ = deadline;
    return {};
}

base::Result<void> TcpConnection::writeAll(std::string_view data) {
    const auto s = static_cast<SOCKET>(socket_);
    // If the deadline has already passed, the write fails before anything is sent.
    if (Clock::now() >= deadline_) return base::fail(socketError(WSAETIMEDOUT));
    size_t sent = 0;
    while (sent < data.size()) {
        // send takes an int length, so pieces are at most 1 GiB, and a short send carries on from
        // `sent`.
        const int chunk = static_cast<int>(std::min<size_t>(data.size() - sent, 1 << 30));
        const int n = send(s, data.data() + sent, chunk, 0);
        if (n != SOCKET_ERROR) {
            sent += static_cast<size_t>(n);
        } else if (WSAGetLastError() == WSAEWOULDBLOCK) {
            // A full send buffer waits until the socket is writable or the write deadline passes,
            // and then the loop retries.
            TRY(waitWritable(s, deadline_));
        } else {
            return base::fail(socketError(WSAGetLastError()));
        }
    }
    return {};
}

}  // namespace platform
