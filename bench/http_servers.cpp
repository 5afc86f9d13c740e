// Serves /health twice for wrk: through the whole service stack (listener, middleware,
// router, log line) and from a bare httplib endpoint tuned for speed. The ratio of the
// two is the cost of the service's own layers.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <httplib.h>

#include "base/log.h"
#include "config/store.h"
#include "server/handler.h"
#include "server/http_server.h"

namespace {

class WideThreadPool : public httplib::ThreadPool {
public:
    WideThreadPool() : httplib::ThreadPool(128) {}
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "uso: %s PUERTO_SERVICIO PUERTO_BASE\n", argv[0]);
        return 2;
    }
    // The service logs one line per request; it goes where a service's stderr would.
    base::setLogSink(std::fopen("/dev/null", "w"));

    config::Config cfg;
    cfg.server.port = std::atoi(argv[1]);
    static config::Store store(cfg);
    static server::Server api(store, server::Router{});
    api.routes();
    static server::HttpServer full(std::string("127.0.0.1:") + argv[1],
                                   [](const server::Request& req, server::Response& res) { api.ServeHTTP(req, res); });
    if (!full.Listen()) return 1;
    std::thread([] { (void)full.Serve(); }).detach();

    static httplib::Server bare;
    bare.set_tcp_nodelay(true);
    bare.set_keep_alive_max_count(1 << 30);
    bare.new_task_queue = [] { return new WideThreadPool(); };
    bare.Get("/health", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("{\"status\":\"ok\",\"version\":\"" TESK_VERSION "\"}\n", "application/json; charset=utf-8");
    });
    if (!bare.bind_to_port("127.0.0.1", std::atoi(argv[2]))) return 1;
    std::puts("listo");
    std::fflush(stdout);
    bare.listen_after_bind();
    return 0;
}
