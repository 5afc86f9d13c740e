// Raw documents for the system's print spooler (the Windows spooler, CUPS).
#pragma once

#include <string_view>

#include "base/error.h"

namespace platform {

// Hands `data` to the spooler queue `printer` as one raw document (passed to the printer
// unfiltered) named `documentName`, and closes everything it opened before returning.
// An error names the step that failed, in the Windows spooler's terms on every system:
// "OpenPrinter(%q) falló: …", "StartDocPrinter falló: …", "StartPagePrinter falló: …",
// "WritePrinter falló: …". Empty `data` only opens the queue: an unknown printer still
// fails, and no empty document is left in the queue.
[[nodiscard]] base::Result<void> printRawDocument(std::string_view printer,
                                                  std::string_view documentName,
                                                  std::string_view data);

}  // namespace platform
