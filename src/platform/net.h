// Socket facts that the HTTP library does not report.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// The text of the calling thread's last socket error (errno, WSAGetLastError), or empty.
[[nodiscard]] std::string lastSocketErrorText();

}  // namespace platform

namespace platform {

// Options for a listening socket: a restarted service may rebind a port its previous
// run left in TIME_WAIT, but a second live listener on the same port must fail.
void prepareListenSocket(uintptr_t socket);

}  // namespace platform
