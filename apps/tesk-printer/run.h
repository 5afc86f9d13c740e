// The `run` command: the print service from configuration to a stop request.
#pragma once

namespace app {

// Returns the process exit status.
int runService();

}  // namespace app
