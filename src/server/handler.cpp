/*
 * Sets up the HTTP server's routes and its middleware. Every request first receives CORS headers.
 * OPTIONS is answered with 204, and an API-key check then turns unauthorised requests away with
 * 401. Only authorised requests are logged and sent to the route's handler. The key is read from
 * the config store on each request, so an updated key applies to the next request.
 */
#include "server/handler.h"

#include "base/log.h"
#include "base/version.h"
#include "server/reply.h"

namespace server {
namespace {

// Sent back as the allowed headers whenever the preflight does not list its own.
constexpr std::string_view kDefaultAllowedHeaders =
    "Accept, Content-Type, Content-Length, Accept-Encoding, X-CSRF-Token, Authorization, X-API-Key";

// The updater's health probe sends no credentials; /health must answer it while a key is
// set, and it shows nothing but the version.
bool skipsKeyCheck(const Request& req) { return req.path == "/health"; }

// The Origin header is echoed back, falling back to "*" when it is empty, and the requested
// headers are echoed in the same way.
void setCORS(const Request& req, Response& res) {
    const std::string_view origin = req.headers.get("Origin");
    res.headers.set("Access-Control-Allow-Origin", origin.empty() ? "*" : std::string(origin));
    res.headers.set("Access-Control-Allow-Methods", "GET, POST, PUT, DELETE, OPTIONS");
    const std::string_view asked = req.headers.get("Access-Control-Request-Headers");
    res.headers.set("Access-Control-Allow-Headers",
                    std::string(asked.empty() ? kDefaultAllowedHeaders : asked));
    res.headers.set("Access-Control-Allow-Credentials", "true");
    if (req.headers.get("Access-Control-Request-Private-Network") == "true")
        res.headers.set("Access-Control-Allow-Private-Network", "true");
}

}  // namespace

// Differing lengths return at once. For equal lengths the XOR of every byte pair is ORed together,
// so the loop always visits every byte instead of stopping at the first difference, and the result
// is true only when all bytes are equal.
bool sameKey(std::string_view presented, std::string_view configured) {
    if (presented.size() != configured.size()) return false;
    unsigned char diff = 0;
    for (size_t i = 0; i < presented.size(); ++i)
        diff |= static_cast<unsigned char>(presented[i] ^ configured[i]);
    return diff == 0;
}

void Server::routes() {
    mux_.handle("/health", [this](const Request& req, Response& res) { handleHealth(req, res); });
    mux_.handle("/device", [this](const Request& req, Response& res) { handleDevice(req, res); });
    mux_.handle("/printers", [this](const Request& req, Response& res) { handlePrinters(req, res); });
    mux_.handle("/printers/usb", [this](const Request& req, Response& res) { handleUSBList(req, res); });
    mux_.handle("/print", [this](const Request& req, Response& res) { handlePrint(req, res); });
    mux_.handle("/print/zpl", [this](const Request& req, Response& res) { handlePrintZPL(req, res); });
}

void Server::ServeHTTP(const Request& req, Response& res) const { withMiddleware(req, res); }

// An empty configured key turns the check off. X-API-Key is used first; when it is absent,
// Authorization is used, with "Bearer " removed if present. An empty value fails the length
// comparison against a non-empty key.
bool Server::authorized(const Request& req) const {
    const auto cfg = store_.Get();
    const std::string& key = cfg->server.apiKey;
    if (key.empty() || skipsKeyCheck(req)) return true;
    std::string_view presented = req.headers.get("X-API-Key");
    if (presented.empty()) {
        presented = req.headers.get("Authorization");
        if (presented.starts_with("Bearer ")) presented.remove_prefix(7);
    }
    return sameKey(presented, key);
}

void Server::withMiddleware(const Request& req, Response& res) const {
    // CORS comes first, so preflight and 401 replies carry the headers too.
    setCORS(req, res);
    // Preflight is answered before the key check, because browsers send no credentials with it.
    if (req.method == "OPTIONS") {
        res.status = 204;
        return;
    }
    if (!authorized(req)) {
        jsonError(res, "No autorizado", 401);
        return;
    }
    // Only authorised requests are logged.
    base::logf("{} {}", req.method, req.path);
    mux_.serve(req, res);
}

// Built once, on the first call, and reused after that.
void Server::handleHealth(const Request&, Response& res) const {
    // The reply never changes; the updater and monitors call it often.
    static const nlohmann::json reply = {{"status", "ok"}, {"version", base::kBuildVersion}};
    jsonOK(res, reply);
}

}  // namespace server
