/*
 * Opens TCP client connections under one overall deadline and writes to them under a
 * per-connection deadline. connectTcp resolves the host, an IP literal at once and a name on a
 * helper thread bounded by the deadline, then tries each address in turn with a non-blocking
 * connect; the first socket that connects becomes a TcpConnection. writeAll sends on that
 * non-blocking socket, waiting with poll whenever the send buffer is full. Errno text and the
 * listen-socket option are also provided here.
 */
#include "platform/net.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/posix/fd.h"
#include "platform/within_deadline.h"

namespace platform {

std::string lastSocketErrorText() {
    // An errno of zero gives empty text rather than strerror's text for zero.
    return errno == 0 ? std::string() : std::string(std::strerror(errno));
}

}  // namespace platform

namespace platform {

void prepareListenSocket(uintptr_t socket) {
    // SO_REUSEADDR lets a restarted listener bind a port whose old connections still linger in
    // TIME_WAIT.
    const int on = 1;
    ::setsockopt(static_cast<int>(socket), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
}

}  // namespace platform

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

base::Error socketError(int code) { return base::Error(std::strerror(code), code); }

// Milliseconds for poll(2) until `deadline`, rounded up so a wait never ends early; -1 waits
// without a bound.
int pollTimeout(Clock::time_point deadline) {
    if (deadline == Clock::time_point::max()) return -1;
    // Example: 1.2 ms left rounds up to 2; a passed deadline gives a negative count, clamped to 0
    // so poll returns at once; INT_MAX caps a very far deadline.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
}

base::Result<void> waitWritable(int fd, Clock::time_point deadline) {
    pollfd p{fd, POLLOUT, 0};
    for (;;) {
        // The timeout is recomputed on each pass, so a retry after EINTR waits only for the time
        // still left.
        const int n = ::poll(&p, 1, pollTimeout(deadline));
        if (n > 0) return {};  // an error or hang-up shows in the next call on the socket
        // poll returning 0 means the deadline passed with the socket still not writable.
        if (n == 0) return base::fail(socketError(ETIMEDOUT));
        if (errno != EINTR) return base::fail(socketError(errno));
    }
}

struct AddrInfoFree {
    void operator()(addrinfo* list) const { ::freeaddrinfo(list); }
};
using AddrList = std::unique_ptr<addrinfo, AddrInfoFree>;

struct Lookup {
    AddrList list;
    // getaddrinfo's return code, 0 on success.
    int status = 0;
    int err = 0;  // errno, for EAI_SYSTEM
};

Lookup resolve(const std::string& host, const std::string& port, int flags) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    // AI_NUMERICSERV: the port is always a decimal string, so no service name is looked up.
    hints.ai_flags = flags | AI_NUMERICSERV;
    addrinfo* list = nullptr;
    const int status = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &list);
    // errno is read right after the call and matters only for EAI_SYSTEM; on failure no list is
    // owned.
    return {AddrList(status == 0 ? list : nullptr), status, errno};
}

// An IP literal needs no lookup; a name is looked up on a helper thread because
// getaddrinfo(3) has no time-out and a slow resolver must not hold the job past its own.
base::Result<AddrList> lookup(const std::string& host, const std::string& port,
                              Clock::time_point deadline) {
    // AI_NUMERICHOST makes getaddrinfo fail at once, without the network, for anything but an IP
    // literal.
    Lookup numeric = resolve(host, port, AI_NUMERICHOST);
    if (numeric.status == 0) return std::move(numeric.list);
    // host and port are captured by value for the helper; AI_ADDRCONFIG keeps only address
    // families configured on this host.
    auto named = callWithin([host, port] { return resolve(host, port, AI_ADDRCONFIG); }, deadline);
    // An empty result from callWithin is reported as a time-out.
    if (!named) return base::fail(socketError(ETIMEDOUT));
    if (named->status == EAI_SYSTEM) return base::fail(socketError(named->err));
    if (named->status != 0) return base::fail(base::Error(::gai_strerror(named->status)));
    return std::move(named->list);
}

base::Result<int> connectOne(const addrinfo& ai, Clock::time_point deadline) {
    // Non-blocking so connect returns at once and the wait is bounded by poll; Fd closes the
    // socket on every failing return.
    Fd fd(::socket(ai.ai_family, ai.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai.ai_protocol));
    if (fd.get() < 0) return base::fail(socketError(errno));
    if (::connect(fd.get(), ai.ai_addr, ai.ai_addrlen) != 0) {
        // EINPROGRESS means the handshake goes on in the background, and EINTR leaves it going
        // too, so both wait for writability.
        if (errno != EINPROGRESS && errno != EINTR) return base::fail(socketError(errno));
        TRY(waitWritable(fd.get(), deadline));
        int err = 0;
        socklen_t len = sizeof err;
        // SO_ERROR holds the outcome of the background connect: 0 on success, otherwise a code
        // such as ECONNREFUSED.
        if (::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
        if (err != 0) return base::fail(socketError(err));
    }
    // Receipts go out in one write; do not hold back its tail.
    const int on = 1;
    ::setsockopt(fd.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // release hands the descriptor to the caller so Fd's destructor does not close it.
    return fd.release();
}

}  // namespace

base::Result<TcpConnection> connectTcp(std::string_view host, int port,
                                       std::chrono::milliseconds timeout) {
    // A port outside 0 to 65535 fails before any lookup.
    if (port < 0 || port > 65535) return base::fail("puerto {} fuera de rango", port);
    const auto deadline = Clock::now() + timeout;
    AddrList list = TRY(lookup(std::string(host), std::to_string(port), deadline));
    int left = 0;
    // The address count lets each attempt's deadline account for the addresses still to try.
    for (const addrinfo* ai = list.get(); ai != nullptr; ai = ai->ai_next) ++left;
    std::optional<base::Error> first;
    for (const addrinfo* ai = list.get(); ai != nullptr; ai = ai->ai_next) {
        // left-- passes the count including this address, then lowers it: with 3 addresses the
        // attempts get 3, 2 and 1.
        auto fd = connectOne(*ai, attemptDeadline(deadline, left--));
        if (fd) return TcpConnection(static_cast<uintptr_t>(*fd));
        // When every address fails, the first attempt's error is the one reported.
        if (!first) first = std::move(fd).error();
        if (Clock::now() >= deadline) break;
    }
    return base::fail(std::move(*first));
}

TcpConnection::~TcpConnection() {
    if (socket_ != kClosed) ::close(static_cast<int>(socket_));
}

base::Result<void> TcpConnection::setWriteDeadline(Deadline deadline) {
    // A closed connection reports EBADF instead of storing a deadline.
    if (socket_ == kClosed) return base::fail(socketError(EBADF));
    deadline_ = deadline;
    return {};
}

base::Result<void> TcpConnection::writeAll(std::string_view data) {
    const int fd = static_cast<int>(socket_);
    // A deadline already past fails before any byte is sent, even for empty data.
    if (Clock::now() >= deadline_) return base::fail(socketError(ETIMEDOUT));
    size_t sent = 0;
    while (sent < data.size()) {
        // MSG_NOSIGNAL: a printer that hangs up must give an error, not end the process.
        const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        // send may accept only part of the data; the loop continues from the first unsent byte.
        if (n >= 0) {
            sent += static_cast<size_t>(n);
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // The send buffer is full: wait until writable, or fail with ETIMEDOUT once deadline_
            // passes.
            TRY(waitWritable(fd, deadline_));
        } else if (errno != EINTR) {
            return base::fail(socketError(errno));
        }
    }
    return {};
}

}  // namespace platform
