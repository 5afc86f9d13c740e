// GET /device: which machine a client is talking to.
#include "device/device.h"
#include "server/handler.h"
#include "server/reply.h"

namespace server {

void Server::handleDevice(const Request& req, Response& res) const {
    if (req.method != "GET") {
        jsonError(res, "método no permitido", 405);
        return;
    }
    jsonOK(res, device::toJSON(device::Get()));
}

}  // namespace server
