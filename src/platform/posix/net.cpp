#include "platform/net.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>

namespace platform {

std::string lastSocketErrorText() {
    return errno == 0 ? std::string() : std::string(std::strerror(errno));
}

}  // namespace platform

namespace platform {

void prepareListenSocket(uintptr_t socket) {
    const int on = 1;
    ::setsockopt(static_cast<int>(socket), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
}

}  // namespace platform
