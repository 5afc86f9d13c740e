/*
 * Runs HttpServer on a loopback port the system picks, serving on its own thread, and checks
 * method, path and body handling through a real httplib client. TearDown closes the listener,
 * joins the serving thread and expects Serve to have returned success.
 */
#include "server/http_server.h"

#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>

namespace server {
namespace {

// A real listener on the loopback: the handler echoes what it saw, and reads the body
// only for paths that start with /read.
class HttpServerTest : public testing::Test {
protected:
    void SetUp() override {
        server_ = std::make_unique<HttpServer>("127.0.0.1:0", [](const Request& req, Response& res) {
            std::string seen = req.method + " " + req.path;
            if (req.path.starts_with("/read")) {
                auto body = req.readBody();
                if (!body) {
                    res.status = isBodyTooLarge(body.error()) ? 413 : 400;
                    res.body = body.error().text();
                    return;
                }
                seen += " " + std::to_string(body->size());
            }
            res.headers.set("Content-Type", "text/plain");
            res.body = seen;
        });
        auto port = server_->Listen();
        ASSERT_TRUE(port.has_value()) << port.error().text();
        port_ = *port;
        // Serve blocks, so it runs on its own thread after Listen has bound the port.
        thread_ = std::thread([this] { served_ = server_->Serve().has_value(); });
    }
    void TearDown() override {
        // Close comes before join, or join would keep waiting on Serve.
        server_->Close();
        if (thread_.joinable()) thread_.join();
        EXPECT_TRUE(served_);
        server_.reset();
    }

    std::unique_ptr<HttpServer> server_;
    std::thread thread_;
    int port_ = 0;
    bool served_ = false;
};

TEST_F(HttpServerTest, ServesMethodsPathsAndBodies) {
    httplib::Client client("127.0.0.1", port_);
    // The query string is stripped from the path the handler sees.
    auto res = client.Get("/health?x=1");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body, "GET /health");
    res = client.Post("/read", std::string(1000, 'a'), "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body, "POST /read 1000");
    // A DELETE without a body takes the no-reader path and reads an empty body.
    res = client.Delete("/read");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body, "DELETE /read 0");
}

TEST_F(HttpServerTest, OversizedBodyIs413AndTheConnectionStaysUsable) {
    httplib::Client client("127.0.0.1", port_);
    client.set_keep_alive(true);
    // One byte over kMaxBodyBytes. The handler maps the too-large error to 413 and sends its
    // message as the body.
    auto res = client.Post("/read", std::string(kMaxBodyBytes + 1, 'x'), "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 413);
    EXPECT_EQ(res->body, "el cuerpo de la solicitud supera el límite de 16 MiB");
    // A body the handler never read must not be taken for the next request.
    res = client.Post("/ignored", std::string(5000, '{'), "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body, "POST /ignored");
    res = client.Get("/after");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body, "GET /after");
}

TEST(HttpServerListenTest, BadAddressesAndBusyPortsFailToListen) {
    HttpServer bad("127.0.0.1:-1", [](const Request&, Response&) {});
    auto port = bad.Listen();
    ASSERT_FALSE(port.has_value());
    // The message joins the Listen context with splitAddress's own error.
    EXPECT_EQ(port.error().text(), "listen tcp 127.0.0.1:-1: dirección 127.0.0.1:-1: puerto inválido");

    HttpServer first("127.0.0.1:0", [](const Request&, Response&) {});
    auto taken = first.Listen();
    ASSERT_TRUE(taken.has_value());
    const std::string address = "127.0.0.1:" + std::to_string(*taken);
    HttpServer second(address, [](const Request&, Response&) {});
    // first already holds this port, so this bind fails.
    auto again = second.Listen();
    ASSERT_FALSE(again.has_value());
    EXPECT_TRUE(again.error().text().starts_with("listen tcp " + address + ": ")) << again.error().text();
}

}  // namespace
}  // namespace server
