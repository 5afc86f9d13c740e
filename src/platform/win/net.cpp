#include "platform/net.h"

#include "platform/win/win.h"

namespace platform {

std::string lastSocketErrorText() {
    const int code = WSAGetLastError();
    return code == 0 ? std::string() : win::errorText(static_cast<DWORD>(code));
}

}  // namespace platform

namespace platform {

void prepareListenSocket(uintptr_t socket) {
    // Without this, Windows lets another process bind the same port and take its traffic.
    const BOOL on = TRUE;
    ::setsockopt(static_cast<SOCKET>(socket), SOL_SOCKET, SO_EXCLUSIVEADDRUSE,
                 reinterpret_cast<const char*>(&on), sizeof on);
}

}  // namespace platform
