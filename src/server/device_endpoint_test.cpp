/*
 * Drives GET /device through the full routing path: Server::ServeHTTP on a server with an empty
 * config and router, checking the JSON body and that repeated calls give the same identity. Any
 * method other than GET gets a 405 JSON error.
 */
#include <cstdio>

#include <gtest/gtest.h>

#include "base/log.h"
#include "device/device.h"
#include "server/handler.h"

namespace server {
namespace {

// Each call builds a fresh store and server and registers the routes before serving. The request
// body reader returns empty text.
Response call(std::string method) {
    config::Store store(config::Config{});
    Server api(store, Router{});
    api.routes();
    Request req{std::move(method), "/device", {}, [] { return base::Result<std::string>(""); }};
    Response res;
    api.ServeHTTP(req, res);
    return res;
}

TEST(DeviceEndpointTest, GetAnswersTheIdentityInKeyOrder) {
    // The log sink goes to a temporary file so request logging stays off stderr, and it is
    // restored afterwards.
    base::setLogSink(std::tmpfile());
    const Response first = call("GET");
    const Response second = call("GET");
    base::setLogSink(stderr);
    ASSERT_EQ(first.status, 200);
    EXPECT_EQ(first.headers.get("Content-Type"), "application/json; charset=utf-8");
    const device::Info& info = device::Get();
    EXPECT_EQ(first.body, base::jsonText(base::Json{{"id", info.id}, {"hostname", info.hostname},
                                                    {"source", info.source}}) +
                              "\n");
    EXPECT_FALSE(info.id.empty());
    EXPECT_EQ(second.body, first.body);
}

TEST(DeviceEndpointTest, OtherMethodsAreRefused) {
    base::setLogSink(std::tmpfile());
    // HEAD is refused too, because the handler accepts only the exact method "GET".
    for (const char* method : {"POST", "PUT", "HEAD"}) {
        const Response res = call(method);
        EXPECT_EQ(res.status, 405) << method;
        EXPECT_EQ(res.body, "{\"status\":\"error\",\"message\":\"método no permitido\"}\n") << method;
    }
    base::setLogSink(stderr);
}

}  // namespace
}  // namespace server
