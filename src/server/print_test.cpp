/*
 * Exercises /print and /print/zpl through ServeHTTP against a local TCP sink that records the jobs
 * it receives, and tests resolvePrinter on its own. The configured printer caja1 points at the
 * sink, so named targets and ip targets both land there. Expected replies are built with toJSON
 * and jsonText plus a trailing newline.
 */
#include <gtest/gtest.h>

#include "base/log.h"
#include "server/handler.h"
#include "server/reply.h"
#include "tcp_sink.h"

namespace server {
namespace {

class PrintTest : public testing::Test {
protected:
    // sink_ is declared first, so its port exists when config() builds the store from it.
    PrintTest() : store_(config()), api_(store_, Router{}) { api_.routes(); }
    static void SetUpTestSuite() { base::setLogSink(std::tmpfile()); }
    static void TearDownTestSuite() { base::setLogSink(stderr); }

    config::Config config() {
        config::Config cfg;
        cfg.escpos.separatorStyle = "line";
        cfg.printers = std::vector<config::PrinterConfig>{
            {"caja1", "network", "127.0.0.1", sink_.port(), "", 0, 5, "star"},
        };
        return cfg;
    }

    Response post(const std::string& path, std::string body, const char* method = "POST") {
        // The body is copied into the reader, so every read returns the whole text with no size
        // limit.
        Request req{method, path, {}, [body] { return base::Result<std::string>(body); }};
        Response res;
        api_.ServeHTTP(req, res);
        return res;
    }

    // Only ip and port are given, so the target resolves to a network printer on the sink.
    std::string target() const { return R"("printer":{"ip":"127.0.0.1","port":)" + std::to_string(sink_.port()) + "}"; }
    std::string label() const { return "ip:127.0.0.1:" + std::to_string(sink_.port()); }

    testing_support::TcpSink sink_;
    config::Store store_;
    Server api_;
};

std::string reply(const std::string& status, const std::string& message) {
    return base::jsonText(toJSON(PrintResponse{status, message})) + "\n";
}

TEST_F(PrintTest, EmptyDocumentPrintsThePreamble) {
    const Response res = post("/print", "{" + target() + R"(,"lines":[]})");
    EXPECT_EQ(res.status, 200);
    EXPECT_EQ(res.body, reply("ok", "impreso en " + label() + " (5 bytes)"));
    // The reply's byte count matches the 5-byte job the sink received.
    EXPECT_EQ(sink_.jobs(1).at(0), "\x1b@\x1bt\x02");
}

TEST_F(PrintTest, ConfiguredPrinterWinsWithItsOwnDialect) {
    // Mixed-case keys are accepted. The named printer wins over the ip given beside it, and its
    // dialect, star, wins over the request's escpos, giving a 6-byte job.
    const Response res =
        post("/print", R"({"Printer":{"name":"caja1","ip":"10.255.255.1","dialect":"escpos"},"LINES":[]})");
    EXPECT_EQ(res.status, 200);
    EXPECT_EQ(res.body, reply("ok", "impreso en caja1 (6 bytes)"));
    EXPECT_EQ(sink_.jobs(1).at(0), std::string("\x1b@\x1b\x1dt\x04", 6));
}

TEST_F(PrintTest, ZplIsSentOncePerCopyUnchanged) {
    const struct {
        std::string copies;
        std::string zpl;
        int sent;
    } cases[] = {{R"(,"copies":3)", "^XA^XZ", 3}, {R"(,"copies":0)", "^XA^XZ", 1},
                 {R"(,"copies":-2)", "^XA^XZ", 1}, {"", " ^XA\n^XZ \n", 1}};
    // Jobs pile up in the sink, so n counts them and each case checks the newest one.
    size_t n = 0;
    for (const auto& c : cases) {
        const std::string zpl = base::jsonText(base::Json(c.zpl));
        // The zpl text is JSON-encoded so its spaces and newlines survive the request.
        const Response res = post("/print/zpl", "{" + target() + R"(,"zpl":)" + zpl + c.copies + "}");
        EXPECT_EQ(res.status, 200);
        EXPECT_EQ(res.body, reply("ok", "impreso en " + label() + " (" + std::to_string(c.sent) + " etiqueta(s))"));
        std::string want;
        for (int i = 0; i < c.sent; ++i) want += c.zpl;
        ++n;
        EXPECT_EQ(sink_.jobs(n).at(n - 1), want);
    }
}

// Cases with an empty message check only the start of the JSON-error reply, since the parser's
// wording is not pinned.
TEST_F(PrintTest, RefusedRequests) {
    const struct {
        std::string path, body, method;
        int status;
        std::string message;
    } cases[] = {
        {"/print", "", "GET", 405, "método no permitido"},
        {"/print/zpl", "", "PUT", 405, "método no permitido"},
        {"/print", "", "POST", 400, "JSON inválido: EOF"},
        {"/print", "[]", "POST", 400, ""},
        {"/print", R"({"printer":{"port":"9100"}})", "POST", 400, ""},
        {"/print", R"({"printer":{}})", "POST", 400, "debes indicar 'name', 'ip' o 'com_port' en el campo 'printer'"},
        {"/print", R"({"lines":[]})", "POST", 400, "debes indicar 'name', 'ip' o 'com_port' en el campo 'printer'"},
        {"/print", R"({"printer":{"name":"Caja1","ip":"127.0.0.1"}})", "POST", 400,
         "impresora \"Caja1\" no encontrada en la configuración"},
        {"/print", R"({"printer":{"name":"caja1"},"lines":[{"type":"Text"}]})", "POST", 422,
         "error al construir el trabajo de impresión: linea 0 (\"Text\"): tipo desconocido: \"Text\""},
        {"/print/zpl", R"({"zpl":" \n "})", "POST", 400, "el campo 'zpl' es obligatorio"},
        {"/print/zpl", R"({"printer":{"ip":"127.0.0.1"},"zpl":"^XA","copies":1001})", "POST", 400,
         "el campo 'copies' admite como máximo 1000 etiquetas"},
    };
    for (const auto& c : cases) {
        const Response res = post(c.path, c.body, c.method.c_str());
        EXPECT_EQ(res.status, c.status) << c.body;
        if (!c.message.empty()) EXPECT_EQ(res.body, reply("error", c.message)) << c.body;
        else EXPECT_TRUE(res.body.starts_with(R"({"status":"error","message":"JSON inválido: )")) << res.body;
    }
}

TEST_F(PrintTest, UnreachablePrinterIs500) {
    // The sink is destroyed at the end of this block and leaves a port with no listener, so the
    // print fails and answers 500.
    int closedPort = 0;
    {
        testing_support::TcpSink gone;
        closedPort = gone.port();
    }
    const Response res =
        post("/print", R"({"printer":{"ip":"127.0.0.1","port":)" + std::to_string(closedPort) + R"(},"lines":[]})");
    EXPECT_EQ(res.status, 500);
    EXPECT_TRUE(res.body.starts_with(R"({"status":"error","message":"error al imprimir: )")) << res.body;
}

// Calls resolvePrinter directly. ip wins over comPort, an IPv6 address goes into the label without
// brackets, the request's dialect passes through unchanged, and a named printer keeps its
// configured dialect.
TEST_F(PrintTest, ResolvesTargetsDescribedInTheRequest) {
    const struct {
        PrinterTarget target;
        std::string label, dialect;
    } cases[] = {
        {{.ip = "192.168.1.100"}, "ip:192.168.1.100:9100", ""},
        {{.ip = "::1", .port = 9200, .comPort = "COM3", .dialect = "star"}, "ip:::1:9200", "star"},
        {{.comPort = "COM3"}, "usb:COM3", ""},
        {{.spoolerName = "EPSON TM-T20", .dialect = "Star"}, "spooler:EPSON TM-T20", "Star"},
        {{.name = "caja1", .dialect = "escpos"}, "caja1", "star"},
    };
    for (const auto& c : cases) {
        auto resolved = api_.resolvePrinter(c.target);
        ASSERT_TRUE(resolved.has_value()) << c.label;
        EXPECT_EQ(resolved->printer->Name(), c.label);
        EXPECT_EQ(resolved->dialect, c.dialect);
    }
}

}  // namespace
}  // namespace server
