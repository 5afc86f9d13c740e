// The configuration record of the print service, its defaults and its rules.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"

namespace config {

struct ServerConfig {
    std::string bind;
    int64_t port = 0;
    std::string apiKey;  // empty: no client authentication

    bool operator==(const ServerConfig&) const = default;
};

struct EscposConfig {
    bool cancelChineseMode = false;
    std::string separatorStyle;

    bool operator==(const EscposConfig&) const = default;
};

struct UpdateConfig {
    bool enabled = false;
    std::string manifestURL;
    std::string channel;
    int64_t intervalHours = 0;

    bool operator==(const UpdateConfig&) const = default;
};

struct PrinterConfig {
    std::string name{};
    std::string type{};
    std::string address{};
    int64_t port = 0;
    std::string comPort{};
    int64_t baudRate = 0;
    int64_t timeoutSeconds = 0;
    std::string dialect{};

    bool operator==(const PrinterConfig&) const = default;
};

struct Config {
    ServerConfig server;
    EscposConfig escpos;
    UpdateConfig update;
    // Absent and empty differ in the JSON form (null against []).
    std::optional<std::vector<PrinterConfig>> printers;

    bool operator==(const Config&) const = default;
};

// The built-in manifest address; "{channel}" is replaced by the effective channel.
[[nodiscard]] std::string defaultManifestURL();

// Fills zero fields with their defaults, in place.
void applyDefaults(Config& cfg);

// Checks the rules in order and returns the first violation.
[[nodiscard]] base::Result<void> Validate(const Config& cfg);

}  // namespace config
