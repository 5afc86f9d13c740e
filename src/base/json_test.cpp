/*
 * Tests the JSON helpers: HTML-safe escapes and U+FFFD replacement in jsonText, parseJson reading
 * only the first value and reporting empty input as EOF, exact-before-case-insensitive member
 * lookup, and readField refusing wrong types while leaving its target untouched for absent keys.
 */
#include "base/json.h"

#include <gtest/gtest.h>

namespace base {
namespace {

TEST(JsonTest, TextEscapesHtmlCharactersAndBadUtf8) {
    Json j;
    j["status"] = "error";
    j["message"] = "a <b> & c";
    EXPECT_EQ(jsonText(j), R"({"status":"error","message":"a \u003cb\u003e \u0026 c"})");
    // The invalid byte 0xFF becomes EF BF BD, the UTF-8 encoding of U+FFFD.
    EXPECT_EQ(jsonText(Json(std::string("x\xff"))), "\"x\xEF\xBF\xBD\"");
}

TEST(JsonTest, ParseReadsOnlyTheFirstValue) {
    EXPECT_EQ(parseJson("").error().text(), "EOF");
    EXPECT_EQ(parseJson("  \n").error().text(), "EOF");
    // The text after the object is never examined, so the parse succeeds.
    EXPECT_EQ((*parseJson(R"({"a":1} trailing)"))["a"], 1);
    EXPECT_FALSE(parseJson("{\"a\":").has_value());
    EXPECT_FALSE(parseJson("nope").has_value());
}

TEST(JsonTest, MembersMatchExactlyFirstThenIgnoringCase) {
    const Json j = Json::parse(R"({"Name":"b","name":"a","LINES":3})");
    // The exact "name" wins over "Name", although "Name" comes first.
    EXPECT_EQ(*findMember(j, "name"), "a");
    EXPECT_EQ(*findMember(j, "lines"), 3);
    EXPECT_EQ(findMember(j, "missing"), nullptr);
}

TEST(JsonTest, FieldsRefuseWrongTypes) {
    const Json j = Json::parse(R"({"port":"9100","n":1.5,"ok":true,"s":7,"big":18446744073709551615})");
    int64_t n = 0;
    std::string s;
    bool b = false;
    EXPECT_EQ(readField(j, "port", n, "printer.port").error().text(),
              "no se puede leer string en el campo printer.port de tipo int64");
    EXPECT_EQ(readField(j, "n", n, "n").error().text(), "no se puede leer number 1.5 en el campo n de tipo int64");
    // The largest uint64 does not fit in int64, so the read fails.
    EXPECT_FALSE(readField(j, "big", n, "big").has_value());
    EXPECT_FALSE(readField(j, "s", s, "s").has_value());
    EXPECT_TRUE(readField(j, "ok", b, "ok").has_value());
    EXPECT_TRUE(b);
    n = 7;
    // An absent key succeeds, and n keeps the 7 set before the call.
    EXPECT_TRUE(readField(j, "absent", n, "absent").has_value());
    EXPECT_EQ(n, 7);
}

}  // namespace
}  // namespace base
