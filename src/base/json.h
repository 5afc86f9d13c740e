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

// Where a field sits, for error texts: "parent.key", or the path alone. Spelled out only
// when a field is wrong, so reading a long document formats nothing.
struct FieldPath {
    // A plain path converts implicitly; it must outlive the call it is passed to.
    FieldPath(std::string_view path) : parent(path) {}     // NOLINT(google-explicit-constructor)
    FieldPath(const char* path) : parent(path) {}          // NOLINT(google-explicit-constructor)
    FieldPath(const std::string& path) : parent(path) {}   // NOLINT(google-explicit-constructor)
    FieldPath(std::string_view parentPath, std::string_view key) : parent(parentPath), child(key) {}

    [[nodiscard]] std::string text() const;

    std::string_view parent;
    std::string_view child;
};

// Typed fields of a record. A missing member or null leaves `out` unchanged; a value of
// another JSON type fails, naming the field by `path`.
[[nodiscard]] Result<void> readField(const Json& object, std::string_view key, std::string& out,
                                     FieldPath path);
[[nodiscard]] Result<void> readField(const Json& object, std::string_view key, int64_t& out,
                                     FieldPath path);
[[nodiscard]] Result<void> readField(const Json& object, std::string_view key, bool& out,
                                     FieldPath path);

// Fails unless the value is an object (or null, which reads as an empty record).
[[nodiscard]] Result<void> expectObject(const Json& value, std::string_view path);

}  // namespace base
