/*
 * Tests the JSON form of the configuration. toJSON must write keys in a fixed order, omit an empty
 * API key and empty printer fields, and write an absent list as null and an empty one as [].
 * fromJSON must match keys without regard to case, ignore unknown keys and round-trip. Wrong JSON
 * types must give exact messages with their field paths.
 */
#include "config/config_json.h"

#include <gtest/gtest.h>

namespace config {
namespace {

TEST(ConfigJsonTest, WritesKeysInOrderAndOmitsEmptyFields) {
    Config cfg;
    // Aggregate order is bind, port, apiKey; the empty key is left out of the output.
    cfg.server = {"127.0.0.1", 8080, ""};
    cfg.escpos = {true, "line"};
    // The empty channel is still written, because update fields are never omitted.
    cfg.update = {true, "https://u/m.json", "", 6};
    EXPECT_EQ(base::jsonText(toJSON(cfg)),
              R"({"server":{"bind":"127.0.0.1","port":8080},"escpos":{"cancel_chinese_mode":true,)"
              R"("separator_style":"line"},"update":{"enabled":true,"manifest_url":"https://u/m.json",)"
              R"("channel":"","interval_hours":6},"printers":null})");
    cfg.server.apiKey = "k";
    // Fields not listed stay zero or empty, so "cocina" is written with only name and type.
    cfg.printers = std::vector<PrinterConfig>{{"caja1", "network", "10.0.0.2", 9100}, {"cocina", "usb"}};
    const std::string text = base::jsonText(toJSON(cfg));
    EXPECT_NE(text.find(R"("port":8080,"api_key":"k")"), std::string::npos);
    EXPECT_NE(text.find(R"("printers":[{"name":"caja1","type":"network","address":"10.0.0.2","port":9100},)"
                        R"({"name":"cocina","type":"usb"}])"),
              std::string::npos)
        << text;
    // Replaces the list with an empty one, which must appear as [] rather than null.
    cfg.printers.emplace();
    EXPECT_NE(base::jsonText(toJSON(cfg)).find(R"("printers":[])"), std::string::npos);
}

TEST(ConfigJsonTest, ReadsIgnoringCaseAndRoundTrips) {
    // "SERVER", "Port" and "NAME" match without regard to case, and "extra" is ignored.
    const auto j = base::Json::parse(
        R"({"SERVER":{"Port":9000,"bind":"0.0.0.0","extra":1},"printers":[{"NAME":"a","type":"usb","com_port":"COM3"}]})");
    auto cfg = fromJSON(j);
    ASSERT_TRUE(cfg.has_value()) << cfg.error().text();
    EXPECT_EQ(cfg->server.port, 9000);
    EXPECT_EQ(cfg->server.bind, "0.0.0.0");
    ASSERT_TRUE(cfg->printers.has_value());
    EXPECT_EQ((*cfg->printers)[0].name, "a");
    // Writing and rereading must give an equal record, compared with the defaulted operator==.
    EXPECT_EQ(*fromJSON(toJSON(*cfg)), *cfg);
    EXPECT_FALSE(fromJSON(base::Json::parse(R"({"printers":null})"))->printers.has_value());
}

TEST(ConfigJsonTest, WrongTypesAreErrors) {
    // A number for a bool is refused, and the error shows its text. A top-level array fails at the
    // root, which is named Config.
    const struct {
        const char* json;
        const char* error;
    } cases[] = {
        {R"({"server":{"port":"9000"}})", "no se puede leer string en el campo server.port de tipo int64"},
        {R"({"update":{"enabled":1}})", "no se puede leer number 1 en el campo update.enabled de tipo bool"},
        {R"({"printers":{}})", "no se puede leer object en el campo printers de tipo lista"},
        {R"({"printers":[{"port":1.5}]})", "no se puede leer number 1.5 en el campo printers[0].port de tipo int64"},
        {R"([1])", "no se puede leer array en el campo Config de tipo objeto"},
    };
    for (const auto& c : cases) {
        auto cfg = fromJSON(base::Json::parse(c.json));
        ASSERT_FALSE(cfg.has_value()) << c.json;
        EXPECT_EQ(cfg.error().text(), c.error);
    }
}

}  // namespace
}  // namespace config
