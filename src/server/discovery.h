// The replies of the discovery endpoints, apart from the listings they are made of.
#pragma once

#include <vector>

#include "base/error.h"
#include "base/json.h"
#include "config/config.h"
#include "printer/discovery.h"

namespace server {

// The configured printers as GET /printers shows them, in the stored order; [] for none.
[[nodiscard]] base::Json printersReply(const config::Config& cfg);

// The map of GET /printers/usb. A failed listing is logged as a warning and shows as an
// empty list with count 0; the other one is shown all the same.
[[nodiscard]] base::Json usbListReply(const base::Result<std::vector<printer::USBPortInfo>>& ports,
                                      const base::Result<std::vector<printer::SpoolerPrinterInfo>>& printers);

}  // namespace server
