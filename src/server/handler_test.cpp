/*
 * Drives Server::ServeHTTP directly with hand-built Request values, so middleware, CORS, the
 * API-key check and routing are exercised without a socket. Each test gets a fresh Store and
 * Server, and setKey replaces the whole config in the store the Server reads. Log output for the
 * suite goes to a temporary file and is sent back to stderr afterwards.
 */
#include "server/handler.h"

#include <gtest/gtest.h>

#include "base/log.h"

namespace server {
namespace {

class HandlerTest : public testing::Test {
protected:
    // store_ is declared before api_, so it is built first, and the Server keeps a reference to
    // it. A default Config has no API key, so requests pass without one until setKey runs.
    HandlerTest() : store_(config::Config{}), api_(store_, Router{}) { api_.routes(); }

    static void SetUpTestSuite() { base::setLogSink(std::tmpfile()); }
    static void TearDownTestSuite() { base::setLogSink(stderr); }

    Response call(std::string method, std::string path, std::vector<std::pair<std::string, std::string>> headers = {}) {
        // The body reader yields an empty string, which is enough for routes that never read a
        // body.
        Request req{std::move(method), std::move(path), {}, [] { return base::Result<std::string>(""); }};
        for (auto& [k, v] : headers) req.headers.add(k, v);
        Response res;
        api_.ServeHTTP(req, res);
        return res;
    }

    void setKey(std::string key) {
        config::Config cfg;
        cfg.server.apiKey = std::move(key);
        store_.Replace(cfg);
    }

    config::Store store_;
    Server api_;
};

TEST_F(HandlerTest, HealthAnswersAnyMethodWithTheVersion) {
    for (const char* method : {"GET", "POST", "HEAD"}) {
        const Response res = call(method, "/health");
        EXPECT_EQ(res.status, 200);
        EXPECT_EQ(res.headers.get("Content-Type"), "application/json; charset=utf-8");
        EXPECT_EQ(res.body, "{\"status\":\"ok\",\"version\":\"" TESK_VERSION "\"}\n");
    }
}

TEST_F(HandlerTest, CorsEchoesOriginAndRequestedHeaders) {
    // An Origin header is echoed back with credentials allowed, and outside a preflight no
    // private-network grant is sent.
    Response res = call("GET", "/health", {{"Origin", "http://pos.local"}});
    EXPECT_EQ(res.headers.get("Access-Control-Allow-Origin"), "http://pos.local");
    EXPECT_EQ(res.headers.get("Access-Control-Allow-Credentials"), "true");
    EXPECT_EQ(res.headers.get("Access-Control-Allow-Methods"), "GET, POST, PUT, DELETE, OPTIONS");
    EXPECT_EQ(res.headers.get("Access-Control-Allow-Headers"),
              "Accept, Content-Type, Content-Length, Accept-Encoding, X-CSRF-Token, Authorization, X-API-Key");
    EXPECT_FALSE(res.headers.has("Access-Control-Allow-Private-Network"));

    // Without an Origin the wildcard is sent instead.
    res = call("GET", "/health");
    EXPECT_EQ(res.headers.get("Access-Control-Allow-Origin"), "*");
}

TEST_F(HandlerTest, PreflightIsAnswered204WithoutKeyOrLog) {
    setKey("secreta");
    const struct {
        const char* path;
        const char* privateNetwork;
        bool granted;
    } cases[] = {{"/print", "true", true}, {"/no-existe", "TRUE", false}, {"/health", "", false}};
    for (const auto& c : cases) {
        const Response res = call("OPTIONS", c.path,
                                  {{"Access-Control-Request-Private-Network", c.privateNetwork},
                                   {"Access-Control-Request-Headers", "x-api-key, Content-Type"}});
        EXPECT_EQ(res.status, 204) << c.path;
        EXPECT_TRUE(res.body.empty());
        EXPECT_EQ(res.headers.get("Access-Control-Allow-Headers"), "x-api-key, Content-Type");
        EXPECT_EQ(res.headers.has("Access-Control-Allow-Private-Network"), c.granted) << c.path;
    }
}

TEST_F(HandlerTest, ApiKeyChecks) {
    const struct {
        std::vector<std::pair<std::string, std::string>> headers;
        bool passes;
    } cases[] = {
        {{{"X-API-Key", "secreta"}}, true},
        {{{"Authorization", "Bearer secreta"}}, true},
        {{{"Authorization", "secreta"}}, true},
        {{{"X-API-Key", ""}, {"Authorization", "Bearer secreta"}}, true},
        {{{"X-API-Key", "otra"}, {"Authorization", "Bearer secreta"}}, false},
        {{{"X-API-Key", "SECRETA"}}, false},
        {{{"X-API-Key", "secret"}}, false},
        {{{"Authorization", "bearer secreta"}}, false},
        {{}, false},
    };
    // X-API-Key wins when it is non-empty, so a wrong one fails even beside a correct bearer. An
    // empty one falls through to Authorization, which accepts the bare key or "Bearer" with a
    // capital B. The comparison is case-sensitive and needs the whole key.
    setKey("secreta");
    for (const auto& c : cases) {
        // An unknown path still passes through the key check before the router.
        const Response res = call("GET", "/nada", c.headers);
        if (c.passes) {
            EXPECT_EQ(res.status, 404) << testing::PrintToString(c.headers);
        } else {
            EXPECT_EQ(res.status, 401) << testing::PrintToString(c.headers);
            EXPECT_EQ(res.body, "{\"status\":\"error\",\"message\":\"No autorizado\"}\n");
            EXPECT_EQ(res.headers.get("Access-Control-Allow-Origin"), "*");
        }
    }
}

// The key is read from the store on each request, so setKey takes effect at once, while /health
// still answers 200 without a key.
TEST_F(HandlerTest, KeyChangesApplyToTheNextRequestAndHealthStaysOpen) {
    EXPECT_EQ(call("GET", "/nada").status, 404);
    setKey("nueva");
    EXPECT_EQ(call("GET", "/nada").status, 401);
    EXPECT_EQ(call("GET", "/health").status, 200);
}

TEST_F(HandlerTest, UnknownPathsGetPlainText404) {
    // Routes match the path exactly, so a trailing slash or a different case gets the plain-text
    // 404, still with CORS headers.
    for (const char* path : {"/print/", "/otra", "/Health"}) {
        const Response res = call("GET", path);
        EXPECT_EQ(res.status, 404);
        EXPECT_EQ(res.headers.get("Content-Type"), "text/plain; charset=utf-8");
        EXPECT_EQ(res.body, "404 page not found\n");
        EXPECT_EQ(res.headers.get("Access-Control-Allow-Origin"), "*");
    }
}

// Covers a differing last byte, a longer presented key and an empty one, all against the same
// configured key.
TEST(SameKeyTest, ComparesWholeKeys) {
    EXPECT_TRUE(sameKey("abc", "abc"));
    EXPECT_FALSE(sameKey("abd", "abc"));
    EXPECT_FALSE(sameKey("abcd", "abc"));
    EXPECT_FALSE(sameKey("", "abc"));
}

}  // namespace
}  // namespace server
