/*
 * Checks quote against Go %q output for Windows paths, embedded quotes, control characters,
 * accented text, a lone invalid byte and U+2028. Also covers trimming and the ASCII case helpers.
 */
#include "base/format.h"

#include <gtest/gtest.h>

namespace base {
namespace {

TEST(FormatTest, QuoteWritesGoStyleEscapes) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"caja1", "\"caja1\""},
        {"C:\\tesk\\config.yaml", "\"C:\\\\tesk\\\\config.yaml\""},
        {"dice \"hola\"", "\"dice \\\"hola\\\"\""},
        {"a\nb\tc\x01", "\"a\\nb\\tc\\x01\""},
        {"Configuración ñ €", "\"Configuración ñ €\""},
        {std::string("\xff", 1), "\"\\xff\""},
        {"\xe2\x80\xa8", "\"\\u2028\""},
        {"", "\"\""},
    };
    for (const auto& c : cases) EXPECT_EQ(quote(c.in), c.out) << c.in;
}

TEST(FormatTest, TrimAndFold) {
    EXPECT_EQ(trimSpace(" \t caja \r\n"), "caja");
    // Text made only of white space trims to an empty view.
    EXPECT_EQ(trimSpace("   "), "");
    EXPECT_TRUE(equalFold("X-API-Key", "x-api-key"));
    // The sizes differ, so the result is false even though the common prefix folds equal.
    EXPECT_FALSE(equalFold("Printer", "Printers"));
    EXPECT_EQ(toLower("STAR"), "star");
    EXPECT_EQ(toUpper("utf8"), "UTF8");
}

}  // namespace
}  // namespace base
