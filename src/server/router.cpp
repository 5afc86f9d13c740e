/*
 * Sends a request to the handler registered for its exact path, or writes a plain-text 404.
 */
#include "server/router.h"

namespace server {

void Router::serve(const Request& req, Response& res) const {
    if (auto it = routes_.find(req.path); it != routes_.end()) {
        it->second(req, res);
        return;
    }
    res.status = 404;
    res.headers.set("Content-Type", "text/plain; charset=utf-8");
    res.body = "404 page not found\n";
}

}  // namespace server
