// The request and reply the handlers see, independent of the HTTP library.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"

namespace server {

// Header fields with case-insensitive names, in the order they were added.
class Headers {
public:
    // The first value of `name`, or empty when it is missing.
    [[nodiscard]] std::string_view get(std::string_view name) const;
    [[nodiscard]] bool has(std::string_view name) const;
    // Replaces every value of `name` with one.
    void set(std::string_view name, std::string value);
    void add(std::string name, std::string value) { fields_.emplace_back(std::move(name), std::move(value)); }
    [[nodiscard]] const std::vector<std::pair<std::string, std::string>>& fields() const { return fields_; }

private:
    std::vector<std::pair<std::string, std::string>> fields_;
};

// Bodies beyond this size are refused with 413 before they can fill memory: the largest
// document worth printing, a photo as base64, stays well below it.
inline constexpr size_t kMaxBodyBytes = 16 * 1024 * 1024;

struct Request {
    std::string method;
    std::string path;  // without the query string
    Headers headers;
    // Reads the whole body once. Fails with bodyTooLarge() past kMaxBodyBytes.
    std::function<base::Result<std::string>()> readBody;
};

[[nodiscard]] bool isBodyTooLarge(const base::Error& error);
[[nodiscard]] base::Error bodyTooLarge();

struct Response {
    int status = 200;
    Headers headers;
    std::string body;
};

using Handler = std::function<void(const Request&, Response&)>;

}  // namespace server
