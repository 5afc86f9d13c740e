/*
 * Reports the machine identifier from the first listed file whose trimmed text is not empty,
 * tagged with the source "machine-id", and the kernel's host name.
 */
#include "platform/identity.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "base/format.h"

namespace platform {
namespace {

// systemd's file first; older systems keep the same identifier for D-Bus only.
constexpr const char* kMachineIDFiles[] = {"/etc/machine-id", "/var/lib/dbus/machine-id"};

}  // namespace

std::optional<MachineID> machineID() {
    for (const char* file : kMachineIDFiles) {
        // A missing or unreadable file yields empty text, so the loop moves on to the next file.
        std::ifstream in(file, std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const std::string_view id = base::trimSpace(text);
        if (!id.empty()) return MachineID{std::string(id), "machine-id"};
    }
    return std::nullopt;
}

base::Result<std::string> hostName() {
    // The buffer is zero-filled and gethostname is given one byte less, so the last byte stays a
    // terminator even for a truncated name.
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return base::fail(base::Error(std::strerror(errno), errno));
    return std::string(name);
}

}  // namespace platform
