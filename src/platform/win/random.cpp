/*
 * Fills buffers from the system-preferred random generator of Windows CNG.
 */
#include "platform/random.h"

#include <limits>

#include "platform/win/win.h"

#include <bcrypt.h>

namespace platform {

base::Result<void> randomBytes(std::span<uint8_t> out) {
    while (!out.empty()) {
        // BCryptGenRandom takes a ULONG length, so larger spans are filled in pieces. An empty
        // span succeeds without any call.
        const auto chunk =
            static_cast<ULONG>(std::min<size_t>(out.size(), std::numeric_limits<ULONG>::max()));
        const NTSTATUS status = BCryptGenRandom(nullptr, out.data(), chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
        if (!BCRYPT_SUCCESS(status))
            return base::fail("BCryptGenRandom falló: estado 0x{:08X}", static_cast<uint32_t>(status));
        out = out.subspan(chunk);
    }
    return {};
}

}  // namespace platform
