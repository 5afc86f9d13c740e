/*
 * Tests saving the configuration record. They check the exact bytes written for a sample record,
 * header and filled-in defaults included, and that a load of the saved file gives back an equal
 * record even for texts YAML would otherwise misread. They also check that an absent or empty
 * printer list is written as an empty flow list, and that an invalid record, a failed write or a
 * failed rename leaves the old file as it was. Off Windows, the saved file must be readable by its
 * owner only.
 */
#include "config/save.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "config/load.h"
#include "temp_dir.h"

namespace config {
namespace {

// Gives neither printer a timeout, the network one no port and the USB one port 0 and no baud
// rate, and leaves the API key empty, so the expected file shows what saving fills in (9100, 9600,
// 5) and what it leaves out.
Config sample() {
    Config cfg;
    cfg.server = {"127.0.0.1", 8080, ""};
    cfg.escpos = {false, "line"};
    cfg.update = {true, "https://updates.example/printer/{channel}/manifest.json", "", 6};
    cfg.printers = std::vector<PrinterConfig>{{"caja1", "network", "192.168.1.100"},
                                              {"cocina", "usb", "", 0, "COM3"}};
    (*cfg.printers)[0].dialect = "star";
    return cfg;
}

TEST(SaveTest, WritesHeaderAndBlockYamlExactly) {
    testing_support::TempDir dir;
    Config cfg = sample();
    ASSERT_TRUE(saveTo(cfg, dir.path() / "config.yaml").has_value());
    EXPECT_EQ(kSavedHeader.size(), 229u);
    // Four-space indentation and this key order are exact. The URL stays plain because every
    // character it uses is allowed and it holds no ": ". The empty channel is double-quoted
    // because empty text is never plain, and there is no api_key line for the empty key.
    EXPECT_EQ(dir.read("config.yaml"), std::string(kSavedHeader) +
                                           "server:\n"
                                           "    bind: 127.0.0.1\n"
                                           "    port: 8080\n"
                                           "escpos:\n"
                                           "    cancel_chinese_mode: false\n"
                                           "    separator_style: line\n"
                                           "update:\n"
                                           "    enabled: true\n"
                                           "    manifest_url: https://updates.example/printer/{channel}/manifest.json\n"
                                           "    channel: \"\"\n"
                                           "    interval_hours: 6\n"
                                           "printers:\n"
                                           "    - name: caja1\n"
                                           "      type: network\n"
                                           "      address: 192.168.1.100\n"
                                           "      port: 9100\n"
                                           "      timeout_seconds: 5\n"
                                           "      dialect: star\n"
                                           "    - name: cocina\n"
                                           "      type: usb\n"
                                           "      com_port: COM3\n"
                                           "      baud_rate: 9600\n"
                                           "      timeout_seconds: 5\n");
    // The caller's record now holds what the file holds.
    EXPECT_EQ((*cfg.printers)[0].port, 9100);
    EXPECT_EQ((*cfg.printers)[1].baudRate, 9600);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "config.yaml.tmp"));
}

TEST(SaveTest, RoundTripsThroughLoadIncludingTrickyTexts) {
    testing_support::TempDir dir;
    Config cfg = sample();
    // Holds ": ", " #", quotes and a backslash, each of which forces the double-quoted, escaped
    // form.
    cfg.server.apiKey = "clave: con # y \"comillas\" y \\ barra";
    cfg.escpos.separatorStyle = "";
    cfg.update.channel = "beta";
    (*cfg.printers)[0].name = "yes";
    (*cfg.printers)[1].name = "Cocina ñandú 1.5";
    (*cfg.printers)[1].comPort = "\\\\.\\COM10";
    // "0123" starts with a digit without being a dotted run like 1.2.3, and "::1" starts with a
    // colon, so both are quoted and load back as text.
    cfg.printers->push_back({"0123", "network", "::1"});
    // Tab and line feed become escapes, and "null" is a reserved word that would otherwise load as
    // null.
    cfg.printers->push_back({"- raro\ttab\n", "network", "null"});
    ASSERT_TRUE(saveTo(cfg, dir.path() / "config.yaml").has_value());
    // The lookup passed as second argument yields nothing for any name it is asked about.
    auto loaded = loadWith({{dir.path()}, [](std::string_view) { return std::optional<std::string>(); }});
    ASSERT_TRUE(loaded.has_value()) << loaded.error().text();
    EXPECT_EQ(*loaded, cfg);
}

TEST(SaveTest, EmptyListAndEmptyKeyAreWrittenAsAgreed) {
    Config cfg = sample();
    // An absent list (here) and an empty one (below) must both be written as the same empty flow
    // list.
    cfg.printers.reset();
    EXPECT_NE(toYAML(cfg).find("\nprinters: []\n"), std::string::npos);
    EXPECT_EQ(toYAML(cfg).find("api_key"), std::string::npos);
    cfg.printers.emplace();
    EXPECT_NE(toYAML(cfg).find("\nprinters: []\n"), std::string::npos);
}

TEST(SaveTest, InvalidRecordWritesNothing) {
    testing_support::TempDir dir;
    dir.write("config.yaml", "viejo");
    Config cfg = sample();
    cfg.server.port = 0;
    const auto saved = saveTo(cfg, dir.path() / "config.yaml");
    ASSERT_FALSE(saved.has_value());
    EXPECT_EQ(saved.error().text(), "server.port fuera de rango: 0");
    EXPECT_EQ(dir.read("config.yaml"), "viejo");
}

TEST(SaveTest, FailedWritesLeaveTheOldFileInForce) {
    testing_support::TempDir dir;
    dir.write("config.yaml", "viejo");
    // A folder where the temporary file should go cannot be opened as a file.
    std::filesystem::create_directory(dir.path() / "config.yaml.tmp");
    Config cfg = sample();
    auto saved = saveTo(cfg, dir.path() / "config.yaml");
    ASSERT_FALSE(saved.has_value());
    EXPECT_TRUE(saved.error().text().starts_with("error al escribir " +
                                                 (dir.path() / "config.yaml.tmp").string() + ": "))
        << saved.error().text();
    EXPECT_EQ(dir.read("config.yaml"), "viejo");

    // A folder in place of config.yaml refuses the rename; the temporary file goes away.
    testing_support::TempDir other;
    // A directory with an entry inside cannot be replaced by renaming a file onto it.
    std::filesystem::create_directories(other.path() / "config.yaml" / "dentro");
    saved = saveTo(cfg, other.path() / "config.yaml");
    ASSERT_FALSE(saved.has_value());
    EXPECT_TRUE(saved.error().text().starts_with("error al reemplazar config.yaml: ")) << saved.error().text();
    EXPECT_FALSE(std::filesystem::exists(other.path() / "config.yaml.tmp"));
}

#ifndef _WIN32
TEST(SaveTest, FileIsReadableByItsOwnerOnly) {
    testing_support::TempDir dir;
    dir.write("config.yaml", "viejo");
    ::chmod((dir.path() / "config.yaml").c_str(), 0644);
    Config cfg = sample();
    cfg.server.apiKey = "secreta";
    ASSERT_TRUE(saveTo(cfg, dir.path() / "config.yaml").has_value());
    struct stat st {};
    ASSERT_EQ(::stat((dir.path() / "config.yaml").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}
#endif

}  // namespace
}  // namespace config
