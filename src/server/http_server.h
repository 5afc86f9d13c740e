// The HTTP listener: serves a Handler on one address, each connection on its own thread.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "base/error.h"
#include "server/http.h"

namespace server {

struct HttpTimeouts {
    std::chrono::seconds read{15};
    std::chrono::seconds write{30};
    std::chrono::seconds idle{60};
};

class HttpServer {
public:
    // `address` is "host:port" as the configuration gives it; an IPv6 host may stand
    // with or without brackets.
    HttpServer(std::string address, Handler handler, HttpTimeouts timeouts = {});
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Opens the listening socket; returns the port it got (useful with port 0).
    [[nodiscard]] base::Result<int> Listen();
    // Serves until Close(); returns success when closed, an error when serving failed.
    [[nodiscard]] base::Result<void> Serve();
    [[nodiscard]] base::Result<void> ListenAndServe();

    // Closes the listener at once; safe to call from any thread, also while serving.
    void Close();

    [[nodiscard]] const std::string& address() const { return address_; }

private:
    struct Impl;
    std::string address_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace server
