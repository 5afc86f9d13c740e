/*
 * Copies the platform's listings of print queues and serial ports into the printer module's own
 * types, and writes them as JSON with keys in the order set here. Each listing is read on the
 * call, and when it fails its error is returned instead of a list.
 */
#include "printer/discovery.h"

#include "platform/ports.h"
#include "platform/queues.h"

namespace printer {

base::Json toJSON(const SpoolerPrinterInfo& p) {
    base::Json j;
    j["name"] = p.name;
    if (p.attributes != 0) j["attributes"] = p.attributes;
    return j;
}

base::Json toJSON(const USBPortInfo& p) {
    base::Json j;
    j["port"] = p.port;
    j["is_usb"] = p.isUSB;
    j["vendor_id"] = p.vendorID;
    j["product_id"] = p.productID;
    j["serial_number"] = p.serialNumber;
    j["product"] = p.product;
    return j;
}

base::Result<std::vector<SpoolerPrinterInfo>> ListSpoolerPrinters() {
    std::vector<SpoolerPrinterInfo> printers;
    for (platform::PrintQueue& q : TRY(platform::listPrintQueues()))
        printers.push_back({std::move(q.name), q.attributes});
    return printers;
}

base::Result<std::vector<USBPortInfo>> ListUSBPorts() {
    std::vector<USBPortInfo> ports;
    for (platform::SerialPortInfo& p : TRY(platform::listSerialPorts()))
        ports.push_back({std::move(p.port), p.isUSB, std::move(p.vendorID), std::move(p.productID),
                         std::move(p.serialNumber), std::move(p.product)});
    return ports;
}

}  // namespace printer
