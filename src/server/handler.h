// The HTTP front of the print API: middleware, routes and the endpoints.
#pragma once

#include "config/store.h"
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

    const config::Store& store_;
    Router mux_;
};

// Compares two keys in time that depends only on their lengths.
[[nodiscard]] bool sameKey(std::string_view presented, std::string_view configured);

}  // namespace server
