// Errors as values: a Spanish message chain, an optional OS code and where it began.
#pragma once

#include <expected>
#include <memory>
#include <source_location>
#include <string>
#include <utility>

#include <fmt/format.h>

namespace base {

// One layer of an error. Its text is this layer's message followed by the cause's
// text (Go's "prefijo: %w"), so `text()` reads the same as the joined chain.
class Error {
public:
    explicit Error(std::string message, int osCode = 0,
                   std::source_location where = std::source_location::current())
        : message_(std::move(message)), osCode_(osCode), where_(where) {}

    // The full text: this layer's message, then ": " and the cause's text.
    [[nodiscard]] std::string text() const;
    // This layer's message alone, without the cause.
    [[nodiscard]] const std::string& message() const { return message_; }
    [[nodiscard]] const Error* cause() const { return cause_.get(); }
    // The OS error code of the innermost layer that has one, or 0.
    [[nodiscard]] int osCode() const;
    [[nodiscard]] const std::source_location& where() const { return where_; }

    // Returns a new outer layer "prefix: <this text>" that keeps this error as its cause.
    [[nodiscard]] Error wrap(std::string prefix) const&;
    [[nodiscard]] Error wrap(std::string prefix) &&;

private:
    std::string message_;
    std::shared_ptr<const Error> cause_;
    int osCode_ = 0;
    std::source_location where_;
};

template <typename T>
class [[nodiscard]] Result : public std::expected<T, Error> {
public:
    using std::expected<T, Error>::expected;
    Result(std::expected<T, Error>&& e) : std::expected<T, Error>(std::move(e)) {}
};

// Builds the failed side of any Result from a formatted message.
template <typename... Args>
struct ErrorFormat {
    fmt::format_string<Args...> format;
    std::source_location where;
    template <typename S>
    consteval ErrorFormat(const S& s, std::source_location w = std::source_location::current())
        : format(s), where(w) {}
};

template <typename... Args>
[[nodiscard]] std::unexpected<Error> fail(ErrorFormat<std::type_identity_t<Args>...> f,
                                          Args&&... args) {
    return std::unexpected<Error>(
        Error(fmt::format(f.format, std::forward<Args>(args)...), 0, f.where));
}

[[nodiscard]] inline std::unexpected<Error> fail(Error e) {
    return std::unexpected<Error>(std::move(e));
}

}  // namespace base

// TRY(expr) yields the value of a Result or returns its error from the enclosing
// function; TRY(expr, "contexto {}", x) first wraps the error with that prefix.
#define TRY(expr, ...) TESK_TRY_IMPL(TESK_TRY_CONCAT(try_result_, __COUNTER__), expr, __VA_ARGS__)

#define TESK_TRY_CONCAT_(a, b) a##b
#define TESK_TRY_CONCAT(a, b) TESK_TRY_CONCAT_(a, b)
#define TESK_TRY_IMPL(name, expr, ...)                                                 \
    ({                                                                                 \
        auto&& name = (expr);                                                          \
        if (!name.has_value())                                                         \
            return ::base::fail(std::move(name).error() __VA_OPT__(                    \
                .wrap(fmt::format(__VA_ARGS__))));                                     \
        std::move(name).value();                                                       \
    })
