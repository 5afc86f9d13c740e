#include "platform/net.h"

#include <cerrno>
#include <cstring>

namespace platform {

std::string lastSocketErrorText() {
    return errno == 0 ? std::string() : std::string(std::strerror(errno));
}

}  // namespace platform
