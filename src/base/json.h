// JSON as the system writes and reads it: compact replies with HTML-safe escapes, and
// records read with keys matched exactly first and otherwise without regard to case.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/error.h"

namespace base {

using Json = nlohmann::ordered_json;

// Compact text, one value, with <, > and & written as \u003c, \u003e and \u0026 and
// invalid UTF-8 replaced by U+FFFD. No trailing line feed.
[[nodiscard]] std::string jsonText(const Json& value);
[[nodiscard]] std::string jsonText(const nlohmann::json& value);

// Reads the first JSON value of `text`; what follows it is not looked at. An empty text
// fails with "EOF".
[[nodiscard]] Result<Json> parseJson(std::string_view text);

// The member named `key`: an exact match first, else the first that matches ignoring case.
[[nodiscard]] const Json* findMember(const Json& object, std::string_view key);

// Typed fields of a record. A missing member or null leaves `out` unchanged; a value of
// another JSON type fails, naming the field by `path`.
[[nodiscard]] Result<void> readField(const Json& object, std::string_view key, std::string& out,
                                     std::string_view path);
[[nodiscard]] Result<void> readField(const Json& object, std::string_view key, int64_t& out,
                                     std::string_view path);
[[nodiscard]] Result<void> readField(const Json& object, std::string_view key, bool& out,
                                     std::string_view path);

// Fails unless the value is an object (or null, which reads as an empty record).
[[nodiscard]] Result<void> expectObject(const Json& value, std::string_view path);

}  // namespace base
