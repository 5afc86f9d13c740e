/*
 * Every reply goes through writeJSON, which sets the UTF-8 JSON content type and the status, then
 * stores the text with a line feed added. jsonError builds its body with toJSON, so errors share
 * the print endpoints' envelope.
 */
#include "server/reply.h"

namespace server {
namespace {

void writeJSON(Response& res, int status, std::string text) {
    res.headers.set("Content-Type", "application/json; charset=utf-8");
    res.status = status;
    res.body = std::move(text);
    res.body.push_back('\n');
}

}  // namespace

base::Json toJSON(const PrintResponse& r) {
    base::Json j;
    j["status"] = r.status;
    // An empty message leaves the key out entirely, so {"status":"ok"} has a single member.
    if (!r.message.empty()) j["message"] = r.message;
    return j;
}

void jsonOK(Response& res, const base::Json& value) { writeJSON(res, 200, base::jsonText(value)); }
void jsonOK(Response& res, const nlohmann::json& value) { writeJSON(res, 200, base::jsonText(value)); }

void jsonError(Response& res, std::string_view message, int status) {
    writeJSON(res, status, base::jsonText(toJSON(PrintResponse{"error", std::string(message)})));
}

}  // namespace server
