#include "platform/net.h"

#include "platform/win/win.h"

namespace platform {

std::string lastSocketErrorText() {
    const int code = WSAGetLastError();
    return code == 0 ? std::string() : win::errorText(static_cast<DWORD>(code));
}

}  // namespace platform
