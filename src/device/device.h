// The identity of this machine as clients see it: a stable identifier and the host name.
#pragma once

#include <string>

#include "base/json.h"

namespace device {

struct Info {
    std::string id;
    std::string hostname;  // "unknown" when the system gives none
    std::string source;    // where `id` came from: "windows-machine-guid", "machine-id", "generated"

    bool operator==(const Info&) const = default;
};

// {"id","hostname","source"}.
[[nodiscard]] base::Json toJSON(const Info& info);

// Worked out at the first call of the process, also when several threads make it together,
// and fixed from then on: a changed identifier, host name or file shows after a restart.
[[nodiscard]] const Info& Get();

}  // namespace device
