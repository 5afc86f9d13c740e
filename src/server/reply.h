// The two JSON reply writers every endpoint uses.
#pragma once

#include <string>
#include <string_view>

#include "base/json.h"
#include "server/http.h"

namespace server {

// {"status","message"}: the envelope of the print endpoints and of every error reply.
struct PrintResponse {
    std::string status;
    std::string message;  // omitted when empty
};

[[nodiscard]] base::Json toJSON(const PrintResponse& r);

// 200 with the value as compact JSON and a line feed.
void jsonOK(Response& res, const base::Json& value);
void jsonOK(Response& res, const nlohmann::json& value);

// The given status with {"status":"error","message":message}.
void jsonError(Response& res, std::string_view message, int status);

}  // namespace server
