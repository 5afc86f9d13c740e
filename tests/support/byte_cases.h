// Printer command bytes in tests: spaced hex for readable mismatches, and table cases that
// write into a command builder.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include <fmt/format.h>

namespace testing_support {

// "1B 40 0A": bytes as spaced upper-case hex, so a mismatch shows where it starts.
inline std::string hexOf(std::string_view bytes) {
    std::string out;
    for (unsigned char c : bytes) out += fmt::format("{}{:02X}", out.empty() ? "" : " ", c);
    return out;
}

// One row of a command table: what to write into a fresh builder and the bytes it must give.
template <typename Builder>
struct CommandCase {
    const char* name;
    std::function<void(Builder&)> write;
    std::string want;
};

// A failing case is reported by its name, not as raw bytes.
template <typename Builder>
void PrintTo(const CommandCase<Builder>& c, std::ostream* os) {
    *os << c.name;
}

}  // namespace testing_support
