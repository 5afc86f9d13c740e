// Exact-path routing: no patterns, no sub-paths, no trailing-slash variants.
#pragma once

#include <map>
#include <string>

#include "server/http.h"

namespace server {

class Router {
public:
    void handle(std::string path, Handler handler) { routes_[std::move(path)] = std::move(handler); }

    // Calls the route's handler, or answers the plain-text 404.
    void serve(const Request& req, Response& res) const;

private:
    std::map<std::string, Handler, std::less<>> routes_;
};

}  // namespace server
