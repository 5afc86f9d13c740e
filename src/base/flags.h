// Command-line flags with Go's rules: one or two dashes, "=value" or the next word,
// a bare boolean flag sets it, and the first plain word ends the flags.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace base {

class FlagSet {
public:
    explicit FlagSet(std::string program);
    ~FlagSet();

    // The returned references stay valid for the life of the FlagSet.
    std::string& String(std::string name, std::string fallback, std::string help);
    bool& Bool(std::string name, bool fallback, std::string help);
    uint64_t& Uint(std::string name, uint64_t fallback, std::string help);

    enum class Outcome { Parsed, Help, Error };
    // Parses the arguments after the program name. On Error, `error()` holds the message.
    Outcome Parse(const std::vector<std::string>& args);

    [[nodiscard]] const std::string& error() const { return error_; }
    // The words left after the flags.
    [[nodiscard]] const std::vector<std::string>& rest() const { return rest_; }
    // "Uso de <program>:" followed by each flag, its type, help text and default.
    [[nodiscard]] std::string usage() const;

private:
    struct Flag;
    Flag* find(std::string_view name);
    bool parseOne(const std::vector<std::string>& args, size_t& i);

    std::string program_;
    std::vector<std::unique_ptr<Flag>> flags_;
    std::vector<std::string> rest_;
    std::string error_;
};

}  // namespace base
