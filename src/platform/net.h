// Socket facts that the HTTP library does not report.
#pragma once

#include <string>

namespace platform {

// The text of the calling thread's last socket error (errno, WSAGetLastError), or empty.
[[nodiscard]] std::string lastSocketErrorText();

}  // namespace platform
