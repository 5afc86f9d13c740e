/*
 * Runs the print service from start to end: it logs a banner, loads the configuration and moves it
 * into a store, then builds the API router and an HTTP server on the configured bind address and
 * port. The listen and close actions of that server go to service::Run, which returns only when
 * serving ends. A failure at any step logs a Spanish message and returns 1.
 */
#include "run.h"

#include <memory>

#include "base/log.h"
#include "base/version.h"
#include "config/load.h"
#include "config/store.h"
#include "platform/paths.h"
#include "server/handler.h"
#include "server/http_server.h"
#include "service/service.h"

namespace app {
namespace {

void logBanner() {
    const std::string rule(42, '-');
    base::logf("{}", rule);
    base::logf("  Tesk Printer {}", base::kBuildVersion);
    base::logf("{}", rule);
}

void logEndpoints(const std::string& addr) {
    base::logf("Escuchando en http://{}", addr);
    base::logf("  GET  http://{}/health", addr);
    base::logf("  GET  http://{}/device", addr);
    base::logf("  GET  http://{}/printers", addr);
    base::logf("  GET  http://{}/printers/usb", addr);
    base::logf("  POST http://{}/print", addr);
    base::logf("  POST http://{}/print/zpl", addr);
}

}  // namespace

int runService() {
    logBanner();
    auto cfg = config::Load();
    if (!cfg) {
        base::logf("Error de configuracion: {}", cfg.error().text());
        return 1;
    }
    // Shared by the HTTP front, and later by the updater and the control channel.
    static config::Store store(std::move(*cfg));

    auto exe = platform::executablePath();
    if (!exe) {
        base::logf("No se pudo obtener la ruta del ejecutable: {}", exe.error().text());
        return 1;
    }

    const auto current = store.Get();
    const std::string addr = fmt::format("{}:{}", current->server.bind, current->server.port);
    // api and http are function statics so that the captureless lambdas below can reach them, and
    // they live until the process exits. routes() runs before the HTTP server exists, so no
    // request can reach api before it.
    static server::Server api(store, server::Router{});
    api.routes();
    static server::HttpServer http(addr, [](const server::Request& req, server::Response& res) {
        api.ServeHTTP(req, res);
    });
    logEndpoints(addr);

    // service::Run gets two actions: the first serves and blocks, and the second closes the
    // server.
    service::HttpServerControl control{[] { return http.ListenAndServe(); }, [] { http.Close(); }};
    if (auto ran = service::Run(std::move(control), nullptr); !ran) {
        base::logf("Error del servidor: {}", ran.error().text());
        return 1;
    }
    return 0;
}

}  // namespace app
