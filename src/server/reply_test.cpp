/*
 * Checks the exact bytes both reply writers produce: the error envelope's escaping and trailing
 * line feed, the dropped empty message, and key order in a plain JSON map.
 */
#include "server/reply.h"

#include <gtest/gtest.h>

namespace server {
namespace {

TEST(ReplyTest, ErrorEnvelopeEscapesAndEndsWithNewline) {
    Response res;
    jsonError(res, "método <no> permitido & más", 405);
    EXPECT_EQ(res.status, 405);
    EXPECT_EQ(res.headers.get("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(res.body, "{\"status\":\"error\",\"message\":\"método \\u003cno\\u003e permitido \\u0026 más\"}\n");
}

TEST(ReplyTest, OkOmitsEmptyMessageAndSortsMaps) {
    Response res;
    jsonOK(res, toJSON(PrintResponse{"ok", ""}));
    EXPECT_EQ(res.status, 200);
    EXPECT_EQ(res.body, "{\"status\":\"ok\"}\n");
    nlohmann::json map;
    map["spooler_count"] = 0;
    map["com_ports"] = nlohmann::json::array();
    jsonOK(res, map);
    // The map gets spooler_count first but is written with com_ports first, so keys come out
    // sorted.
    EXPECT_EQ(res.body, "{\"com_ports\":[],\"spooler_count\":0}\n");
}

}  // namespace
}  // namespace server
