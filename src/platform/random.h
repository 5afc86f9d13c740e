// The system's cryptographic random source.
#pragma once

#include <cstdint>
#include <span>

#include "base/error.h"

namespace platform {

// Fills `out` from the system's cryptographically secure generator, or fails.
[[nodiscard]] base::Result<void> randomBytes(std::span<uint8_t> out);

}  // namespace platform
