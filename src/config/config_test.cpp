/*
 * Table-driven tests for Validate and applyDefaults. Each validation case starts from the same
 * passing record, applies one mutation and compares the exact error text. Any change to a
 * message's wording, or to which rule is checked first, therefore shows up here. The defaults test
 * pins which fields applyDefaults fills and which out-of-range values it leaves alone.
 */
#include "config/config.h"

#include <gtest/gtest.h>

namespace config {
namespace {

// A record that passes Validate, with one network printer that has an address and one usb printer
// that has a com port. Every case starts from it, so only the case's own mutation can cause a
// failure.
Config valid() {
    Config cfg;
    cfg.server.port = 8080;
    cfg.printers = std::vector<PrinterConfig>{{"caja1", "network", "192.168.1.100"},
                                              {"cocina", "usb", "", 0, "COM3"}};
    return cfg;
}

// The cases pin these rules. The port must be from 1 to 65535. Style, channel, type and dialect
// are compared case-sensitively, and so is the HTTPS scheme. An http manifest URL passes only for
// a loopback host. A whitespace-only name is reported by zero-based index before its bogus type is
// looked at. Duplicate names are compared exactly, so a trailing space makes a different name. A
// whitespace-only com_port counts as missing.
TEST(ValidateTest, RulesInOrder) {
    const struct {
        const char* name;
        void (*mutate)(Config&);
        const char* error;  // nullptr: valid
    } cases[] = {
        {"valid", [](Config&) {}, nullptr},
        {"port 0", [](Config& c) { c.server.port = 0; }, "server.port fuera de rango: 0"},
        {"port -1", [](Config& c) { c.server.port = -1; }, "server.port fuera de rango: -1"},
        {"port 65536", [](Config& c) { c.server.port = 65536; }, "server.port fuera de rango: 65536"},
        {"style", [](Config& c) { c.escpos.separatorStyle = "Line"; },
         "escpos.separator_style inválido: \"Line\" (usa \"line\" o \"ascii\")"},
        {"channel", [](Config& c) { c.update.channel = "nightly"; },
         "update.channel inválido: \"nightly\" (usa \"stable\" o \"beta\")"},
        {"http lan", [](Config& c) { c.update.manifestURL = "http://192.168.1.5/m.json"; },
         "update.manifest_url debe ser HTTPS"},
        {"HTTPS caps", [](Config& c) { c.update.manifestURL = "HTTPS://x/m.json"; },
         "update.manifest_url debe ser HTTPS"},
        {"localhost port", [](Config& c) { c.update.manifestURL = "http://localhost:8000/m.json"; }, nullptr},
        {"loopback slash", [](Config& c) { c.update.manifestURL = "http://127.0.0.1/m.json"; }, nullptr},
        {"blank name at 2",
         [](Config& c) { c.printers->push_back({"  ", "bogus"}); }, "printers[2]: falta name"},
        {"duplicate", [](Config& c) { c.printers->push_back({"caja1", "network", "h"}); },
         "printers: nombre duplicado \"caja1\""},
        {"trailing space differs", [](Config& c) { c.printers->push_back({"caja1 ", "network", "h"}); }, nullptr},
        {"usb without port", [](Config& c) { (*c.printers)[1].comPort = " "; },
         "printers[\"cocina\"]: falta com_port para tipo usb"},
        {"network without address", [](Config& c) { (*c.printers)[0].address = ""; },
         "printers[\"caja1\"]: falta address para tipo network"},
        {"bad type", [](Config& c) { (*c.printers)[0].type = "Network"; },
         "printers[\"caja1\"]: tipo inválido \"Network\" (usa \"network\" o \"usb\")"},
        {"bad dialect", [](Config& c) { (*c.printers)[0].dialect = "zpl"; },
         "printers[\"caja1\"]: dialect inválido \"zpl\" (usa \"escpos\" o \"star\")"},
    };
    for (const auto& c : cases) {
        Config cfg = valid();
        c.mutate(cfg);
        const auto result = Validate(cfg);
        // gtest evaluates the streamed message only when the expectation fails, so error() is read
        // only from a failed result.
        if (c.error == nullptr) EXPECT_TRUE(result.has_value()) << c.name << ": " << result.error().text();
        else if (result) ADD_FAILURE() << c.name << " passed";
        else EXPECT_EQ(result.error().text(), c.error) << c.name;
    }
}

// Negative port and timeout are kept and an empty separator style is not replaced, while a
// negative interval becomes 6. A network printer gets port 9100 and a 5 second timeout. A usb
// printer keeps port 0 and gets 9600 baud.
TEST(ApplyDefaultsTest, FillsOnlyZeroFields) {
    Config cfg;
    cfg.server.port = -1;
    cfg.update.intervalHours = -3;
    cfg.printers = std::vector<PrinterConfig>{{"red", "network"}, {"serie", "usb"}, {"neg", "usb"}};
    (*cfg.printers)[2].timeoutSeconds = -1;
    applyDefaults(cfg);
    EXPECT_EQ(cfg.server.bind, "127.0.0.1");
    EXPECT_EQ(cfg.server.port, -1);
    EXPECT_EQ(cfg.update.intervalHours, 6);
    EXPECT_EQ(cfg.update.manifestURL, defaultManifestURL());
    EXPECT_EQ(cfg.escpos.separatorStyle, "");
    EXPECT_EQ((*cfg.printers)[0].port, 9100);
    EXPECT_EQ((*cfg.printers)[0].timeoutSeconds, 5);
    EXPECT_EQ((*cfg.printers)[1].port, 0);
    EXPECT_EQ((*cfg.printers)[1].baudRate, 9600);
    EXPECT_EQ((*cfg.printers)[2].timeoutSeconds, -1);
}

}  // namespace
}  // namespace config
