/*
 * Tests the loader end to end through decodeYAML and loadWith, with the environment injected as a
 * map so no process variable affects the results. The tests pin the defaults for an empty file,
 * case-insensitive keys, the lenient conversions of quoted and plain scalars, and Go-style integer
 * prefixes. They also pin the exact error texts, environment precedence and the file search order.
 */
#include "config/load.h"

#include <map>

#include <gtest/gtest.h>

#include "temp_dir.h"

namespace config {
namespace {

// The map is moved into the lambda, so the lookup owns its data after the caller's map is gone.
EnvLookup envOf(std::map<std::string, std::string> vars) {
    return [vars = std::move(vars)](std::string_view name) -> std::optional<std::string> {
        auto it = vars.find(std::string(name));
        if (it == vars.end()) return std::nullopt;
        return it->second;
    };
}

// On failure it records the error but returns a default Config, so the caller's expectations still
// run.
Config load(const std::string& yaml, std::map<std::string, std::string> env = {}) {
    auto cfg = decodeYAML(yaml, envOf(std::move(env)));
    EXPECT_TRUE(cfg.has_value()) << cfg.error().text();
    return cfg.value_or(Config{});
}

TEST(LoadTest, EmptyOrCommentOnlyFileGivesDefaults) {
    // Both texts parse to a null root, which decodeYAML reads as an empty map.
    for (const char* text : {"", "# solo un comentario\n"}) {
        const Config cfg = load(text);
        EXPECT_EQ(cfg.server.bind, "127.0.0.1");
        EXPECT_EQ(cfg.server.port, 8080);
        EXPECT_EQ(cfg.server.apiKey, "");
        EXPECT_FALSE(cfg.escpos.cancelChineseMode);
        EXPECT_EQ(cfg.escpos.separatorStyle, "line");
        EXPECT_TRUE(cfg.update.enabled);
        EXPECT_EQ(cfg.update.manifestURL, defaultManifestURL());
        EXPECT_EQ(cfg.update.channel, "");
        EXPECT_EQ(cfg.update.intervalHours, 6);
        EXPECT_FALSE(cfg.printers.has_value());
    }
}

TEST(LoadTest, KeysIgnoreCaseAndScalarsConvertLeniently) {
    // The quoted "9000" is text that parseInteger converts. The plain 1 is an integer read as
    // true, and the quoted "f" is a boolean spelling. 2.9 truncates to 2 and the plain 5 becomes
    // the text "5". The unknown list is never read, so its shape does not matter.
    const Config cfg = load(
        "Server:\n  Port: \"9000\"\n  BIND: 0.0.0.0\n"
        "escpos:\n  cancel_chinese_mode: 1\n  separator_style: \"\"\n"
        "update:\n  enabled: \"f\"\n  interval_hours: 2.9\n  channel: 5\n"
        "unknown: [1, 2]\n");
    EXPECT_EQ(cfg.server.port, 9000);
    EXPECT_EQ(cfg.server.bind, "0.0.0.0");
    EXPECT_TRUE(cfg.escpos.cancelChineseMode);
    EXPECT_EQ(cfg.escpos.separatorStyle, "");  // explicitly empty stays empty
    EXPECT_FALSE(cfg.update.enabled);
    EXPECT_EQ(cfg.update.intervalHours, 2);
    EXPECT_EQ(cfg.update.channel, "5");
}

// fromPlain resolves plain hex and octal as integers, while quoted values go as text through
// parseInteger. The plain true gives 1. An empty quoted value and an explicit 0 both become 0 and
// then take the 8080 default, while -1 is kept.
TEST(LoadTest, IntegerTextsTakeGoPrefixes) {
    const struct {
        const char* value;
        int64_t port;
    } cases[] = {{"0x1F90", 8080}, {"0o17620", 8080}, {"\"+9100\"", 9100}, {"\"-1\"", -1},
                 {"\"0b11\"", 3},  {"true", 1},       {"\"\"", 8080},    {"0", 8080}};
    for (const auto& c : cases)
        EXPECT_EQ(load(std::string("server:\n  port: ") + c.value + "\n").server.port, c.port) << c.value;
}

// The last case is malformed YAML whose message includes a line and column, so only its prefix is
// compared. The printers case shows that a non-empty ESCPOS_PRINTERS fails even when the file
// holds a valid list.
TEST(LoadTest, UnconvertibleValuesFailTheLoad) {
    const struct {
        const char* yaml;
        std::map<std::string, std::string> env;
        const char* error;
    } cases[] = {
        {"update:\n  enabled: si\n", {},
         "error al parsear configuración: 'update.enabled': no se puede convertir \"si\" en booleano"},
        {"server:\n  port: ocho\n", {},
         "error al parsear configuración: 'server.port': no se puede convertir \"ocho\" en entero"},
        {"server:\n  port: [1]\n", {}, "error al parsear configuración: 'server.port': se esperaba un valor simple"},
        {"printers: {a: 1}\n", {}, "error al parsear configuración: 'printers': se esperaba una lista"},
        {"printers:\n  - name: a\n", {{"ESCPOS_PRINTERS", "x"}},
         "error al parsear configuración: 'printers': no se puede convertir el texto \"x\" en una lista"},
        {"server: [\n", {}, nullptr},
    };
    for (const auto& c : cases) {
        auto cfg = decodeYAML(c.yaml, envOf(c.env));
        ASSERT_FALSE(cfg.has_value()) << c.yaml;
        if (c.error != nullptr) EXPECT_EQ(cfg.error().text(), c.error);
        else EXPECT_TRUE(cfg.error().text().starts_with("error al leer config.yaml: YAML inválido")) << cfg.error().text();
    }
}

TEST(LoadTest, EnvironmentOverridesTheFileUnlessEmpty) {
    const std::string yaml = "server:\n  port: 8000\n  api_key: archivo\n";
    EXPECT_EQ(load(yaml, {{"ESCPOS_SERVER_PORT", "9100"}}).server.port, 9100);
    // An empty variable counts as unset, so the file's 8000 wins.
    EXPECT_EQ(load(yaml, {{"ESCPOS_SERVER_PORT", ""}}).server.port, 8000);
    // The section name repeats in ESCPOS_ESCPOS_. The -3 interval from the environment is replaced
    // by the default 6. ESCPOS_PRINTERS is ignored because this YAML has no printers key.
    const Config cfg = load(yaml, {{"ESCPOS_SERVER_API_KEY", "entorno"},
                                   {"ESCPOS_ESCPOS_CANCEL_CHINESE_MODE", "true"},
                                   {"ESCPOS_UPDATE_ENABLED", "0"},
                                   {"ESCPOS_UPDATE_INTERVAL_HOURS", "-3"},
                                   {"ESCPOS_UPDATE_CHANNEL", "stable"},
                                   {"ESCPOS_UPDATE_MANIFEST_URL", "http://localhost:1/m.json"},
                                   {"ESCPOS_ESCPOS_SEPARATOR_STYLE", "ascii"},
                                   {"ESCPOS_SERVER_BIND", "0.0.0.0"},
                                   {"ESCPOS_PRINTERS", "ignorado sin lista en el archivo"}});
    EXPECT_EQ(cfg.server.apiKey, "entorno");
    EXPECT_TRUE(cfg.escpos.cancelChineseMode);
    EXPECT_FALSE(cfg.update.enabled);
    EXPECT_EQ(cfg.update.intervalHours, 6);
    EXPECT_EQ(cfg.update.channel, "stable");
    EXPECT_EQ(cfg.update.manifestURL, "http://localhost:1/m.json");
    EXPECT_EQ(cfg.escpos.separatorStyle, "ascii");
    EXPECT_EQ(cfg.server.bind, "0.0.0.0");
}

TEST(LoadTest, PrintersKeepOrderAndGetDefaults) {
    // Keys are folded per item, so NAME and Dialect match. The network printer gets port 9100 and
    // timeout 5. The usb printer gets 9600 baud, its port stays 0 and its -1 timeout is kept.
    const Config cfg = load(
        "printers:\n"
        "  - name: caja1\n    type: network\n    address: 192.168.1.100\n    Dialect: star\n"
        "  - NAME: cocina\n    type: usb\n    com_port: COM3\n    timeout_seconds: -1\n");
    ASSERT_TRUE(cfg.printers.has_value());
    ASSERT_EQ(cfg.printers->size(), 2u);
    const auto& red = (*cfg.printers)[0];
    EXPECT_EQ(red.name, "caja1");
    EXPECT_EQ(red.port, 9100);
    EXPECT_EQ(red.timeoutSeconds, 5);
    EXPECT_EQ(red.dialect, "star");
    const auto& usb = (*cfg.printers)[1];
    EXPECT_EQ(usb.name, "cocina");
    EXPECT_EQ(usb.baudRate, 9600);
    EXPECT_EQ(usb.port, 0);
    EXPECT_EQ(usb.timeoutSeconds, -1);
    // An empty list stays a present, empty vector rather than no list.
    EXPECT_EQ(load("printers: []\n").printers, std::vector<PrinterConfig>{});
}

TEST(LoadTest, SearchTakesFirstNameInFirstFolder) {
    testing_support::TempDir exeDir, workDir;
    // At first only the second folder holds a file, so that file is used.
    workDir.write("config.yaml", "server:\n  port: 1111\n");
    auto cfg = loadWith({{exeDir.path(), workDir.path()}, envOf({})});
    ASSERT_TRUE(cfg.has_value()) << cfg.error().text();
    EXPECT_EQ(cfg->server.port, 1111);

    exeDir.write("config.yaml", "server:\n  port: 2222\n");
    // The first folder now holds two names, and config.json comes before config.yaml in the
    // extension order.
    exeDir.write("config.json", "server:\n  port: 3333\n");  // found first, read as YAML
    cfg = loadWith({{exeDir.path(), workDir.path()}, envOf({})});
    ASSERT_TRUE(cfg.has_value()) << cfg.error().text();
    EXPECT_EQ(cfg->server.port, 3333);
}

TEST(LoadTest, MissingFileNamesTheSearch) {
    testing_support::TempDir dir;
    auto cfg = loadWith({{dir.path()}, envOf({})});
    ASSERT_FALSE(cfg.has_value());
    EXPECT_TRUE(cfg.error().text().starts_with("error al leer config.yaml: no se encontró el archivo \"config\""))
        << cfg.error().text();
}

}  // namespace
}  // namespace config
