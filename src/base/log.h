// The one process-wide logger: "YYYY/MM/DD HH:MM:SS file.cpp:LINE: message".
#pragma once

#include <cstdio>
#include <source_location>
#include <string_view>
#include <utility>

#include <fmt/format.h>

namespace base {

// Where log lines go; standard error unless a program (the agent, a test) says otherwise.
void setLogSink(std::FILE* sink);

// Writes one whole line; safe to call from any thread.
void logLine(std::string_view message, const std::source_location& where);

template <typename... Args>
struct LogFormat {
    fmt::format_string<Args...> format;
    std::source_location where;
    template <typename S>
    consteval LogFormat(const S& s, std::source_location w = std::source_location::current())
        : format(s), where(w) {}
};

template <typename... Args>
void logf(LogFormat<std::type_identity_t<Args>...> f, Args&&... args) {
    logLine(fmt::format(f.format, std::forward<Args>(args)...), f.where);
}

}  // namespace base
