// What the system itself knows about the machine: the identifier it keeps and its host name.
#pragma once

#include <optional>
#include <string>

#include "base/error.h"

namespace platform {

struct MachineID {
    std::string id;      // without surrounding white space, never empty
    std::string source;  // where it was read: "windows-machine-guid", "machine-id"
};

// The machine's identifier as the system keeps it (the registry's MachineGuid, the
// machine-id file); nothing when the system has none that can be read.
[[nodiscard]] std::optional<MachineID> machineID();

// The computer's host name as the system reports it, untrimmed.
[[nodiscard]] base::Result<std::string> hostName();

}  // namespace platform
