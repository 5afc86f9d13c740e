/*
 * Sends the logger to a temporary file, writes two lines and reads them back. It checks the date,
 * time, source base name and line number, and that a message already ending in a line feed gets no
 * second one.
 */
#include "base/log.h"

#include <cstdio>
#include <regex>
#include <string>

#include <gtest/gtest.h>

namespace base {
namespace {

TEST(LogTest, LineHasDateTimeFileLineAndOneNewline) {
    std::FILE* sink = std::tmpfile();
    ASSERT_NE(sink, nullptr);
    setLogSink(sink);
    logf("Escuchando en http://{}", "127.0.0.1:8080");
    logf("ya termina en salto\n");
    // Restores standard error before reading, so later tests log as usual.
    setLogSink(stderr);
    std::rewind(sink);
    char buffer[512] = {};
    // One byte is left free in the zeroed buffer.
    const size_t n = std::fread(buffer, 1, sizeof buffer - 1, sink);
    std::fclose(sink);
    const std::string text(buffer, n);
    const std::regex line(
        R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} log_test\.cpp:\d+: Escuchando en http://127\.0\.0\.1:8080\n)"
        R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} log_test\.cpp:\d+: ya termina en salto\n)");
    EXPECT_TRUE(std::regex_match(text, line)) << text;
}

}  // namespace
}  // namespace base
