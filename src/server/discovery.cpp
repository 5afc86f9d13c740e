// GET /printers and GET /printers/usb: what a client can name in a print request.
#include "server/discovery.h"

#include "base/log.h"
#include "server/handler.h"
#include "server/reply.h"

namespace server {
namespace {

// One configured printer as clients see it; the line settings stay private.
struct PrinterInfo {
    std::string name;
    std::string type;
    std::string address;  // network printers only
    int64_t port = 0;     // network printers only
    std::string comPort;  // every other type
    std::string dialect;
};

PrinterInfo printerInfo(const config::PrinterConfig& p) {
    PrinterInfo info;
    info.name = p.name;
    info.type = p.type;
    info.dialect = p.dialect;
    if (p.type == "network") {
        info.address = p.address;
        info.port = p.port;
    } else {
        info.comPort = p.comPort;
    }
    return info;
}

base::Json toJSON(const PrinterInfo& p) {
    base::Json j;
    j["name"] = p.name;
    j["type"] = p.type;
    if (!p.address.empty()) j["address"] = p.address;
    if (p.port != 0) j["port"] = p.port;
    if (!p.comPort.empty()) j["com_port"] = p.comPort;
    if (!p.dialect.empty()) j["dialect"] = p.dialect;
    return j;
}

template <typename T>
base::Json listOrEmpty(const base::Result<std::vector<T>>& listed) {
    base::Json list = base::Json::array();
    if (listed)
        for (const T& item : *listed) list.push_back(printer::toJSON(item));
    return list;
}

}  // namespace

base::Json printersReply(const config::Config& cfg) {
    base::Json list = base::Json::array();
    if (cfg.printers)
        for (const config::PrinterConfig& p : *cfg.printers) list.push_back(toJSON(printerInfo(p)));
    return list;
}

base::Json usbListReply(const base::Result<std::vector<printer::USBPortInfo>>& ports,
                        const base::Result<std::vector<printer::SpoolerPrinterInfo>>& printers) {
    if (!ports) base::logf("WARN listar puertos COM: {}", ports.error().text());
    if (!printers) base::logf("WARN listar impresoras spooler: {}", printers.error().text());
    const base::Json comPorts = listOrEmpty(ports);
    const base::Json spoolerPrinters = listOrEmpty(printers);
    // A map-shaped reply: the keys go out in ascending byte order.
    base::Json reply;
    reply["com_ports"] = comPorts;
    reply["com_ports_count"] = comPorts.size();
    reply["spooler_count"] = spoolerPrinters.size();
    reply["spooler_printers"] = spoolerPrinters;
    return reply;
}

void Server::handlePrinters(const Request& req, Response& res) const {
    if (req.method != "GET") {
        jsonError(res, "método no permitido", 405);
        return;
    }
    jsonOK(res, printersReply(*store_.Get()));
}

void Server::handleUSBList(const Request& req, Response& res) const {
    if (req.method != "GET") {
        jsonError(res, "metodo no permitido", 405);  // this route's message has no accent
        return;
    }
    jsonOK(res, usbListReply(printer::ListUSBPorts(), printer::ListSpoolerPrinters()));
}

}  // namespace server
