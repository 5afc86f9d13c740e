// How the machine identity is worked out, with every source replaceable so tests can drive it.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>

#include "base/error.h"
#include "device/device.h"

namespace device {

// Fills the buffer with cryptographically random bytes, or fails.
using RandomSource = std::function<base::Result<void>(std::span<uint8_t>)>;

struct SystemID {
    std::string id;
    std::string source;
};

struct Sources {
    // The identifier the system keeps for the machine, if it has one.
    std::function<std::optional<SystemID>()> systemID;
    std::function<base::Result<std::string>()> hostName;
    std::filesystem::path idFile;  // where a generated identifier is kept
    RandomSource random;
};

// The 16 bytes as a version-4, RFC 4122 variant UUID in lower-case 8-4-4-4-12 form.
[[nodiscard]] std::string newUUIDv4(std::array<uint8_t, 16> bytes);

// A fresh identifier; a failing random source gives the all-zero version-4 UUID.
[[nodiscard]] std::string newID(const RandomSource& random);

// The identifier kept in `file` without surrounding white space; when the file is missing,
// unreadable or blank, a new one written there (a failed write only means it is not kept).
[[nodiscard]] std::string loadOrCreateID(const std::filesystem::path& file, const RandomSource& random);

// The system's identifier when it has one, else the kept one; the host name or "unknown".
[[nodiscard]] Info identify(const Sources& sources);

// The real sources: the system's identifier, its host name, its random source and the
// `device_id` file next to the executable (in the current folder when that is unknown).
[[nodiscard]] Sources systemSources();

// One identity per instance, computed by the first `get`; concurrent first callers wait for
// it, and later callers read it without a lock.
class OnceInfo {
public:
    const Info& get(const std::function<Info()>& compute) {
        std::call_once(once_, [&] { info_ = compute(); });
        return info_;
    }

private:
    std::once_flag once_;
    Info info_;
};

}  // namespace device
