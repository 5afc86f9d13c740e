/*
 * Adapts httplib to the server's own Request, Response and Handler. Requests with a body to stream
 * reach Impl::serve through catch-all POST, PUT, PATCH and DELETE routes that pass a content
 * reader. All other requests are served from the pre-routing hook with no reader. Each connection
 * runs on a detached thread counted by ConnectionThreads, and the destructor closes the listener
 * and then waits for that count to reach zero. Listen must succeed before Serve.
 */
#include "server/http_server.h"

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <thread>

#include <httplib.h>

#include "base/format.h"
#include "config/lenient.h"
#include "platform/net.h"

namespace server {
namespace {

// One thread per connection, as many as there are clients: a slow printer on one
// request never holds up another. Close() does not wait for them.
class ConnectionThreads {
public:
    void start(std::function<void()> fn) {
        {
            std::lock_guard lock(mu_);
            // Counted before the thread exists, so waitIdle cannot see zero while a connection is
            // still starting.
            ++live_;
        }
        // The thread captures this, so the counter must live until the last thread ends, which
        // HttpServer's destructor waits for.
        std::thread([this, fn = std::move(fn)] {
            fn();
            std::lock_guard lock(mu_);
            if (--live_ == 0) idle_.notify_all();
        }).detach();
    }

    // Waits for the connection threads, which end when their clients hang up.
    void waitIdle() {
        std::unique_lock lock(mu_);
        idle_.wait(lock, [this] { return live_ == 0; });
    }

private:
    std::mutex mu_;
    std::condition_variable idle_;
    int live_ = 0;
};

// httplib owns and deletes its task queue when listening ends; the threads it started
// are counted by the server, which outlives them.
class ThreadPerConnection : public httplib::TaskQueue {
public:
    explicit ThreadPerConnection(ConnectionThreads& threads) : threads_(threads) {}
    void enqueue(std::function<void()> fn) override { threads_.start(std::move(fn)); }
    // There is nothing to stop here: the threads are waited for through ConnectionThreads.
    void shutdown() override {}

private:
    ConnectionThreads& threads_;
};

Headers copyHeaders(const httplib::Headers& from) {
    Headers out;
    for (const auto& [name, value] : from) out.add(name, value);
    return out;
}

void copyReply(Response& from, httplib::Response& to) {
    to.status = from.status;
    for (auto& [name, value] : from.headers.fields())
        if (!base::equalFold(name, "Content-Type")) to.set_header(name, value);
    // An empty body without a type, as in a 204, leaves the httplib reply without content. The
    // body is moved out, so from is spent afterwards.
    if (!from.body.empty() || from.headers.has("Content-Type")) {
        const std::string type(from.headers.get("Content-Type"));
        to.set_content(std::move(from.body), type.c_str());
    }
}

bool carriesBodyToRead(const httplib::Request& req) {
    // Content-Length takes precedence over Transfer-Encoding. A length that does not parse counts
    // as 0, so that request is served without a reader.
    const bool hasBody =
        req.has_header("Content-Length")
            ? std::strtoull(req.get_header_value("Content-Length").c_str(), nullptr, 10) > 0
            : req.get_header_value("Transfer-Encoding").find("chunked") != std::string::npos;
    const auto& m = req.method;
    return hasBody && (m == "POST" || m == "PUT" || m == "PATCH" || m == "DELETE");
}

struct HostPort {
    std::string host;
    int port = 0;
};

base::Result<HostPort> splitAddress(const std::string& address) {
    // Splits at the last colon, so "::1:8080" gives host "::1" and port 8080, and "[::1]:8080"
    // gives the same once the brackets are removed.
    const auto colon = address.rfind(':');
    if (colon == std::string::npos) return base::fail("dirección {}: falta el puerto", address);
    HostPort hp{address.substr(0, colon), 0};
    if (hp.host.size() >= 2 && hp.host.front() == '[' && hp.host.back() == ']')
        hp.host = hp.host.substr(1, hp.host.size() - 2);
    auto port = config::parseInteger(address.substr(colon + 1));
    // Port 0 is accepted and later means any free port, while "-1" fails here.
    if (!port || *port < 0 || *port > 65535) return base::fail("dirección {}: puerto inválido", address);
    hp.port = static_cast<int>(*port);
    return hp;
}

}  // namespace

struct HttpServer::Impl {
    httplib::Server http;
    ConnectionThreads connections;
    Handler handler;

    void serve(const httplib::Request& hreq, httplib::Response& hres, const httplib::ContentReader* reader) {
        Request req{hreq.method, hreq.path, copyHeaders(hreq.headers), {}};
        // Without a reader httplib has already read the body, so there is nothing to drain.
        bool consumed = reader == nullptr;
        // Captures locals by reference, so it is valid only during the handler call. A second call
        // with a reader fails.
        req.readBody = [&]() -> base::Result<std::string> {
            if (reader == nullptr) return hreq.body;
            if (consumed) return base::fail("el cuerpo de la solicitud ya fue leído");
            consumed = true;
            return readLimited(*reader, hres);
        };
        Response res;
        handler(req, res);
        // An unread body would be taken for the next request on this connection.
        if (!consumed) (*reader)([](const char*, size_t) { return true; });
        copyReply(res, hres);
    }

    static base::Result<std::string> readLimited(const httplib::ContentReader& reader, httplib::Response& hres) {
        std::string body;
        bool tooLarge = false;
        // Past the limit the rest is read and dropped, to keep the connection in step.
        const bool ok = reader([&](const char* data, size_t n) {
            // Once over the limit the flag stays set and later chunks are dropped, but returning
            // true keeps httplib reading. For example, a body of 16 MiB plus one byte fails on its
            // last chunk.
            if (tooLarge || body.size() + n > kMaxBodyBytes) tooLarge = true;
            else body.append(data, n);
            return true;
        });
        // A 413 that httplib has already set on its reply is reported the same way.
        if (tooLarge || hres.status == 413) return base::fail(bodyTooLarge());
        if (!ok) return base::fail("no se pudo leer el cuerpo de la solicitud");
        return body;
    }
};

HttpServer::HttpServer(std::string address, Handler handler, HttpTimeouts timeouts)
    : address_(std::move(address)), impl_(std::make_unique<Impl>()) {
    impl_->handler = std::move(handler);
    auto& http = impl_->http;
    // Every task queue httplib creates feeds the same ConnectionThreads, which Impl owns.
    http.new_task_queue = [this] { return new ThreadPerConnection(impl_->connections); };
    http.set_read_timeout(timeouts.read.count(), 0);
    http.set_write_timeout(timeouts.write.count(), 0);
    http.set_keep_alive_timeout(timeouts.idle.count());
    // The number of requests on one keep-alive connection is not capped.
    http.set_keep_alive_max_count(std::numeric_limits<int>::max());
    // Small JSON replies must not wait for Nagle's algorithm.
    http.set_tcp_nodelay(true);
    http.set_payload_max_length(kMaxBodyBytes);
    // httplib's own choice (SO_REUSEPORT) would let a second instance share the port.
    http.set_socket_options([](socket_t sock) {
        platform::prepareListenSocket(static_cast<uintptr_t>(sock));
    });
    // Everything but a body to stream is served before httplib's own routing.
    http.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        // Returning Unhandled hands the request to the catch-all routes below, which pass a
        // content reader.
        if (carriesBodyToRead(req)) return httplib::Server::HandlerResponse::Unhandled;
        impl_->serve(req, res, nullptr);
        return httplib::Server::HandlerResponse::Handled;
    });
    const auto withReader = [this](const httplib::Request& req, httplib::Response& res,
                                   const httplib::ContentReader& reader) { impl_->serve(req, res, &reader); };
    http.Post(".*", withReader);
    http.Put(".*", withReader);
    http.Patch(".*", withReader);
    http.Delete(".*", withReader);
}

HttpServer::~HttpServer() {
    Close();
    impl_->connections.waitIdle();
}

base::Result<int> HttpServer::Listen() {
    const auto hp = TRY(splitAddress(address_), "listen tcp {}", address_);
    errno = 0;
    // bind_to_any_port returns the port it picked. bind_to_port's bool is turned into the
    // requested port or -1.
    const int port = hp.port == 0 ? impl_->http.bind_to_any_port(hp.host)
                                  : (impl_->http.bind_to_port(hp.host, hp.port) ? hp.port : -1);
    if (port <= 0) {
        std::string why = platform::lastSocketErrorText();
        // Falls back to a fixed text when the platform gives no error text.
        if (why.empty()) why = "no se pudo abrir el puerto";
        return base::fail("listen tcp {}: {}", address_, why);
    }
    return port;
}

base::Result<void> HttpServer::Serve() {
    // Runs on the socket Listen opened and returns once Close stops it.
    if (!impl_->http.listen_after_bind()) return base::fail("el servidor HTTP terminó con error");
    return {};
}

base::Result<void> HttpServer::ListenAndServe() {
    TRY(Listen());
    return Serve();
}

void HttpServer::Close() { impl_->http.stop(); }

}  // namespace server
