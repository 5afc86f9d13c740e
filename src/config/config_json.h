// The JSON form of the configuration record, shared by the control channel and the web page.
#pragma once

#include "base/json.h"
#include "config/config.h"

namespace config {

[[nodiscard]] base::Json toJSON(const Config& cfg);

// Reads a record from its JSON form: keys without regard to case, unknown keys ignored,
// a value of the wrong JSON type is an error.
[[nodiscard]] base::Result<Config> fromJSON(const base::Json& value);

}  // namespace config
