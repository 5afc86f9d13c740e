#include "printer/printer.h"

#include "platform/spooler.h"

namespace printer {

SpoolerPrinter::SpoolerPrinter(std::string name, std::string printerName)
    : name_(std::move(name)), printerName_(std::move(printerName)) {}

base::Result<void> SpoolerPrinter::Print(std::string_view job) {
    // The spooler takes the name as a zero-terminated string; a zero inside would cut it
    // short and name another printer.
    if (printerName_.find('\0') != std::string::npos) {
        base::Error cause("el nombre contiene un carácter nulo");
        return base::fail(std::move(cause).wrap("nombre de impresora inválido"));
    }
    // Every job gets the same document name, ZPL labels included.
    return platform::printRawDocument(printerName_, "ESC/POS Job", job);
}

}  // namespace printer
