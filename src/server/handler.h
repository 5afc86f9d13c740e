// The HTTP front of the print API: middleware, routes and the endpoints.
#pragma once

#include <memory>

#include "config/store.h"
#include "printer/printer.h"
#include "server/document.h"
#include "server/http.h"
#include "server/router.h"

namespace server {

class Server {
public:
    // `store` is shared with the rest of the service and must outlive the Server.
    Server(const config::Store& store, Router mux) : store_(store), mux_(std::move(mux)) {}

    // Registers the routes; called once before the listener starts.
    void routes();

    // The entry point for every request: middleware, then the router.
    void ServeHTTP(const Request& req, Response& res) const;

private:
    void withMiddleware(const Request& req, Response& res) const;
    bool authorized(const Request& req) const;

    void handleHealth(const Request& req, Response& res) const;
    void handleDevice(const Request& req, Response& res) const;
    void handlePrinters(const Request& req, Response& res) const;
    void handleUSBList(const Request& req, Response& res) const;
    void handlePrint(const Request& req, Response& res) const;
    void handlePrintZPL(const Request& req, Response& res) const;

public:
    struct ResolvedPrinter {
        std::unique_ptr<printer::Printer> printer;
        std::string dialect;
    };
    // The printer a request's selection names: a configured printer by name, else the
    // network, serial or spooler target the request describes.
    [[nodiscard]] base::Result<ResolvedPrinter> resolvePrinter(const PrinterTarget& target) const;

private:

    const config::Store& store_;
    Router mux_;
};

// Compares two keys in time that depends only on their lengths.
[[nodiscard]] bool sameKey(std::string_view presented, std::string_view configured);

}  // namespace server
