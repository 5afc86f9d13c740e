// What a test may ask of its own process: open descriptors or handles, environment changes.
#pragma once

#ifdef _WIN32
#include "platform/win/win.h"
#else
#include <filesystem>
#endif

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

namespace testing_support {

// Descriptors (POSIX) or kernel handles (Windows) the process holds right now.
inline size_t openHandleCount() {
#ifdef _WIN32
    // Probes every handle value instead of asking GetProcessHandleCount, which Wine
    // answers with 0.
    size_t count = 0;
    DWORD flags = 0;
    for (uintptr_t value = 4; value < (1u << 16); value += 4)
        if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) ++count;
    return count;
#else
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
#endif
}

// Sets an environment variable for the life of the object, then restores the old value.
class ScopedEnv {
public:
    ScopedEnv(std::string name, const std::string& value) : name_(std::move(name)) {
        if (const char* old = std::getenv(name_.c_str())) old_ = old;
        set(value.c_str());
    }
    ~ScopedEnv() { set(old_ ? old_->c_str() : nullptr); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    void set(const char* value) {
#ifdef _WIN32
        _putenv_s(name_.c_str(), value != nullptr ? value : "");
#else
        if (value != nullptr)
            ::setenv(name_.c_str(), value, 1);
        else
            ::unsetenv(name_.c_str());
#endif
    }

    std::string name_;
    std::optional<std::string> old_;
};

}  // namespace testing_support
