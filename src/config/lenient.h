// Lenient scalar conversion for configuration values from YAML and the environment.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.h"

namespace config {

// A scalar as the YAML resolver saw it: a quoted text stays a text, a plain one may be
// a number, a boolean or null.
struct Scalar {
    enum class Kind { Null, Bool, Int, Float, Text };
    Kind kind = Kind::Null;
    bool boolean = false;
    int64_t integer = 0;
    double number = 0;
    std::string text;

    // Resolves a plain (unquoted) YAML scalar by the YAML 1.2 core schema.
    static Scalar fromPlain(std::string_view plain);
    static Scalar fromText(std::string_view text);
};

// Go's strconv.ParseInt with base 0: sign, 0x/0o/0b or a leading 0 (octal), underscores
// between digits. Fails on anything else, including overflow.
[[nodiscard]] base::Result<int64_t> parseInteger(std::string_view text);

// The lenient conversions; `key` names the value in error messages.
[[nodiscard]] base::Result<int64_t> toInteger(const Scalar& value, std::string_view key);
[[nodiscard]] base::Result<bool> toBoolean(const Scalar& value, std::string_view key);
[[nodiscard]] base::Result<std::string> toText(const Scalar& value, std::string_view key);

}  // namespace config
