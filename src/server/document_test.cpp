/*
 * Tests the reading of print requests from JSON text. It covers every field, key matching by case,
 * the exact key winning over other spellings, null and missing values, type errors that name the
 * failing field, and the printer target read on its own. parse() first turns JSON syntax errors
 * into failures, then hands the value to printRequestFromJSON.
 */
#include "server/document.h"

#include <gtest/gtest.h>

namespace server {
namespace {

// A syntax error becomes a failed Result, so every test sees a single error channel.
base::Result<PrintRequest> parse(std::string_view text) {
    auto json = base::parseJson(text);
    if (!json) return base::fail(json.error());
    return printRequestFromJSON(*json);
}

// The expected Line is built by position, so its values follow the member declaration order in
// document.h. Values come back as written: "b" stays lowercase and a threshold of -1 is kept,
// since defaults and clamps belong to the job builder.
TEST(DocumentTest, ReadsEveryField) {
    const auto req = parse(R"({
        "printer": {"name": "caja", "ip": "10.0.0.5", "port": 9101, "com_port": "COM3",
                    "baud_rate": 19200, "spooler_name": "EPSON", "dialect": "star"},
        "charset": "utf8",
        "lines": [{"type": "text", "content": "Hola", "align": "center", "bold": true,
                   "underline": 2, "italic": true, "invert": true, "width": 2, "height": 3,
                   "font": "b", "sep_char": "solid", "sep_width": 30, "lines": 4, "feed_lines": 5,
                   "drawer_pin": 1, "drawer_on_time": 6, "drawer_off_time": 7, "qr_size": 8,
                   "qr_error_correction": "H", "barcode_width": 2, "barcode_height": 90,
                   "image_data": "AAAA", "image_format": "JPEG", "image_max_width": 576,
                   "image_threshold": -1, "raw_hex": "1b40"}]
    })");
    ASSERT_TRUE(req.has_value()) << req.error().text();

    PrintRequest want;
    want.printer = {"caja", "10.0.0.5", 9101, "COM3", 19200, "EPSON", "star"};
    want.charset = "utf8";
    want.lines = {Line{"text", "Hola", "center", true, 2, true, true, 2, 3, "b", "solid", 30, 4, 5, 1, 6, 7,
                       8, "H", 2, 90, "AAAA", "JPEG", 576, -1, "1b40"}};
    EXPECT_EQ(*req, want);
}

// "Lines" inside a line matches the lines member. Unknown keys such as "colour" and "extra" are
// ignored, whether in a line or at the top level.
TEST(DocumentTest, KeysMatchIgnoringCaseAndUnknownKeysAreSkipped) {
    const auto req = parse(R"({"Printer": {"IP": "h", "Com_Port": "COM1"}, "LINES": [{"TYPE": "feed",
        "Lines": 2, "colour": "red"}], "extra": [1, 2]})");
    ASSERT_TRUE(req.has_value()) << req.error().text();
    EXPECT_EQ(req->printer.ip, "h");
    EXPECT_EQ(req->printer.comPort, "COM1");
    ASSERT_EQ(req->lines.size(), 1u);
    EXPECT_EQ(req->lines[0].type, "feed");
    EXPECT_EQ(req->lines[0].lines, 2);
}

// With three spellings present, the exactly spelled "port" wins, whatever the order of the keys.
TEST(DocumentTest, ExactKeyWinsOverOtherCase) {
    const auto req = parse(R"({"printer": {"PORT": 1, "port": 2, "Port": 3}})");
    ASSERT_TRUE(req.has_value()) << req.error().text();
    EXPECT_EQ(req->printer.port, 2);
}

// A top-level null, a null printer, null lines and a null entry inside lines all read as zero
// values. A null line element becomes Line{}.
TEST(DocumentTest, MissingAndNullLeaveZeroValues) {
    for (const char* text : {"{}", "null", R"({"printer": null, "lines": null, "charset": null})",
                             R"({"lines": [null, {"type": null, "width": null}]})"}) {
        const auto req = parse(text);
        ASSERT_TRUE(req.has_value()) << text << ": " << req.error().text();
        EXPECT_EQ(req->printer, PrinterTarget{}) << text;
        for (const Line& line : req->lines) EXPECT_EQ(line, Line{}) << text;
    }
}

// Each error text must contain the path of the field that failed. The last case shows a non-object
// top level reported as "PrintRequest".
TEST(DocumentTest, WrongJSONTypeFailsNamingTheField) {
    const struct {
        const char* text;
        const char* field;
    } cases[] = {
        {R"({"printer": {"port": "9100"}})", "printer.port"},
        {R"({"printer": {"name": 5}})", "printer.name"},
        {R"({"printer": "caja"})", "printer"},
        {R"({"charset": true})", "charset"},
        {R"({"lines": {}})", "lines"},
        {R"({"lines": [{"type": "text"}, 3]})", "lines[1]"},
        {R"({"lines": [{"width": 1.5}]})", "lines[0].width"},
        {R"({"lines": [{"width": 9223372036854775808}]})", "lines[0].width"},
        {R"({"lines": [{"bold": "yes"}]})", "lines[0].bold"},
        {R"({"lines": [{"content": ["a"]}]})", "lines[0].content"},
        {R"([])", "PrintRequest"},
    };
    for (const auto& c : cases) {
        const auto req = parse(c.text);
        ASSERT_FALSE(req.has_value()) << c.text;
        EXPECT_NE(req.error().text().find(c.field), std::string::npos) << req.error().text();
    }
}

TEST(DocumentTest, PrinterTargetReadsAlone) {
    // No range check is made while reading: a negative baud rate is read unchanged.
    const auto t = printerTargetFromJSON(base::Json::parse(R"({"spooler_name": "Caja 1", "baud_rate": -5})"));
    ASSERT_TRUE(t.has_value()) << t.error().text();
    EXPECT_EQ(t->spoolerName, "Caja 1");
    EXPECT_EQ(t->baudRate, -5);
}

}  // namespace
}  // namespace server
