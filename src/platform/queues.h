// The queues of the system's print spooler, as a client would pick one to print to.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/error.h"

namespace platform {

struct PrintQueue {
    std::string name;
    // The spooler's own flags, passed on as they are: PRINTER_ATTRIBUTE_* on Windows, the
    // printer-type bits (CUPS_PRINTER_*) under CUPS.
    uint32_t attributes = 0;

    bool operator==(const PrintQueue&) const = default;
};

// The local queues and printer connections, in the spooler's order. No queues give an empty
// list; a spooler that cannot be asked gives "EnumPrinters falló: …".
[[nodiscard]] base::Result<std::vector<PrintQueue>> listPrintQueues();

}  // namespace platform
