// The tesk-printer program from the outside: command line, start-up, HTTP and stop.
// With TESK_APP_EXE and TESK_APP_RUNNER set, the same tests drive the Windows build
// under Wine (the ones that need POSIX signals are skipped there).
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>

#include "process.h"
#include "temp_dir.h"

namespace {

using namespace std::chrono_literals;
using testing_support::Process;

// Unset and empty both fall back, so exporting an empty variable cannot blank the program path or
// the runner.
std::string envOr(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0' ? v : fallback;
}

// Defaults to the build path compiled into the tests; the environment can point them at another
// build.
const std::string kExe = envOr("TESK_APP_EXE", TESK_APP_PATH);
const std::string kRunner = envOr("TESK_APP_RUNNER", "");
// Starting through a runner gets a much longer limit than running the native program.
const auto kStartLimit = kRunner.empty() ? 5s : 60s;

// The first requests may come before the listener is up.
httplib::Result getWhenUp(httplib::Client& client, const std::string& path) {
    // Makes up to 201 attempts 50 ms apart, about 10 s, then returns the last result whether it
    // succeeded or not.
    for (int i = 0;; ++i) {
        auto res = client.Get(path);
        if (res || i == 200) return res;
        std::this_thread::sleep_for(50ms);
    }
}

class AppTest : public testing::Test {
protected:
    // Each test runs its own copy of the program. The temp dir is also passed to Process, so the
    // config.yaml written there is the one the program reads.
    std::filesystem::path exe() const { return dir_.path() / std::filesystem::path(kExe).filename(); }

    void SetUp() override { std::filesystem::copy_file(kExe, exe()); }

    std::unique_ptr<Process> start(std::vector<std::string> args, std::map<std::string, std::string> env = {}) {
        std::vector<std::string> argv;
        // With a runner set, the runner becomes argv[0] and the copied program its first argument.
        if (!kRunner.empty()) argv.push_back(kRunner);
        argv.push_back(exe().string());
        argv.insert(argv.end(), args.begin(), args.end());
        return std::make_unique<Process>(argv, dir_.path(), env);
    }

    int writeConfig(const std::string& extra = "") {
        // A fresh free port each time keeps the repeated starts within one test from colliding.
        // Extra lines must be indented two spaces to fall under server, as the api_key line is.
        const int port = testing_support::freePort();
        dir_.write("config.yaml", "server:\n  port: " + std::to_string(port) + "\n" + extra);
        return port;
    }

    testing_support::TempDir dir_;
};

TEST_F(AppTest, VersionWinsOverAnyCommand) {
    for (const auto& args : std::vector<std::vector<std::string>>{{"-version"}, {"-cmd", "version"},
                                                                   {"-cmd", "install", "-version"}}) {
        auto p = start(args);
        // Version exits 0 even when another command comes before it or a command is also given.
        ASSERT_EQ(p->wait(kStartLimit), 0);
        EXPECT_EQ(p->out(), "tesk-printer " TESK_VERSION " (" TESK_CHANNEL ")\n");
    }
}

TEST_F(AppTest, UnknownCommandAndBadFlags) {
    const struct {
        std::vector<std::string> args;
        int status;
        std::string errStart;
    } cases[] = {
        {{"-cmd", "Run"}, 1, "Comando desconocido: \"Run\"\nUso de tesk-printer:\n"},
        {{"-nope"}, 2, "flag no definido: -nope\nUso de tesk-printer:\n"},
        {{"-restart-delay", "x"}, 2, "valor inválido \"x\" para el flag -restart-delay\n"},
        {{"-h"}, 0, "Uso de tesk-printer:\n"},
    };
    for (const auto& c : cases) {
        auto p = start(c.args);
        // An unknown command exits 1, bad flags exit 2 and -h exits 0. Each prints usage to stderr
        // and nothing to stdout.
        ASSERT_EQ(p->wait(kStartLimit), c.status) << testing::PrintToString(c.args);
        EXPECT_TRUE(p->err().starts_with(c.errStart)) << p->err();
        EXPECT_EQ(p->out(), "");
    }
}

TEST_F(AppTest, MissingConfigLogsBannerThenFails) {
    auto p = start({});
    ASSERT_EQ(p->wait(kStartLimit), 1);
    const std::string err = p->err();
    // The banner must be logged before the config failure, and the program must never reach the
    // listening message.
    EXPECT_NE(err.find(": ------------------------------------------\n"), std::string::npos);
    EXPECT_NE(err.find(": Error de configuracion: error al leer config.yaml: "), std::string::npos) << err;
    EXPECT_EQ(err.find("Escuchando"), std::string::npos);
}

TEST_F(AppTest, ServesHealthChecksTheKeyAndRefusesOversizedBodies) {
    const int port = writeConfig("  api_key: secreta\n");
    auto p = start({"install"});  // a plain word is ignored: the service runs
    // Run logs the console-mode line before Execute starts the listener, so the first request may
    // still fail; hence getWhenUp.
    ASSERT_TRUE(p->waitForErr("Modo consola (no servicio Windows)", kStartLimit)) << p->err();
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(5);
    auto res = getWhenUp(client, "/health");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->body, "{\"status\":\"ok\",\"version\":\"" TESK_VERSION "\"}\n");
    EXPECT_EQ(res->get_header_value("Content-Type"), "application/json; charset=utf-8");

    // Without the key header, the printer listing is refused with 401.
    res = client.Get("/printers");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 401);

    httplib::Headers key{{"X-API-Key", "secreta"}};
    // One byte past 16 MiB is enough for a 413, and that error reply still carries the CORS
    // header.
    res = client.Post("/print", key, std::string(16 * 1024 * 1024 + 1, ' '), "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 413);
    EXPECT_EQ(res->body, "{\"status\":\"error\",\"message\":\"el cuerpo de la solicitud supera el límite de 16 MiB\"}\n");
    EXPECT_EQ(res->get_header_value("Access-Control-Allow-Origin"), "*");

    const std::string addr = "127.0.0.1:" + std::to_string(port);
    const std::string err = p->err();
    // The start-up log lists the address and the routes. The last entry only needs GET /health to
    // appear somewhere in stderr.
    for (const std::string& line : {"Escuchando en http://" + addr, "  GET  http://" + addr + "/health",
                                   "  POST http://" + addr + "/print/zpl", std::string("GET /health")})
        EXPECT_NE(err.find(line), std::string::npos) << line;
}

TEST_F(AppTest, InterruptStopsWithStatusZero) {
    if (!kRunner.empty()) GTEST_SKIP() << "POSIX signals do not reach a Windows program under Wine";
    // Each signal gets its own port and must end the program with status 0.
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        const int port = writeConfig();
        auto p = start({});
        ASSERT_TRUE(p->waitForErr("Modo consola (no servicio Windows)", kStartLimit));
        httplib::Client client("127.0.0.1", port);
        // Signalling only after /health answers makes sure the server is up before it is stopped.
        ASSERT_TRUE(getWhenUp(client, "/health"));
        p->signal(sig);
        EXPECT_EQ(p->wait(5s), 0) << sig;
    }
}

TEST_F(AppTest, BusyPortIsLoggedAndTheProcessStaysUp) {
    if (!kRunner.empty()) GTEST_SKIP() << "POSIX signals do not reach a Windows program under Wine";
    const int port = writeConfig();
    httplib::Server holder;
    // Holding the port makes the listener fail. As in Execute, that failure is only logged and the
    // process stays up until signalled.
    ASSERT_TRUE(holder.bind_to_port("127.0.0.1", port));
    auto p = start({});
    ASSERT_TRUE(p->waitForErr("HTTP server error: listen tcp 127.0.0.1:" + std::to_string(port) + ": ", kStartLimit))
        << p->err();
    EXPECT_TRUE(p->running());
    p->signal(SIGINT);
    EXPECT_EQ(p->wait(5s), 0);
}

TEST_F(AppTest, EnvironmentPortOverridesTheFile) {
    if (!kRunner.empty()) GTEST_SKIP() << "the environment override is the same code on both targets";
    writeConfig();
    const int port = testing_support::freePort();
    // ESCPOS_SERVER_PORT takes precedence over the port written in config.yaml.
    auto p = start({}, {{"ESCPOS_SERVER_PORT", std::to_string(port)}});
    ASSERT_TRUE(p->waitForErr("Escuchando en http://127.0.0.1:" + std::to_string(port), kStartLimit)) << p->err();
    p->signal(SIGTERM);
    EXPECT_EQ(p->wait(5s), 0);
}

}  // namespace
