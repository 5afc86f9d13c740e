// POST /print and POST /print/zpl, and the printer a request selects.
#include <chrono>

#include "base/format.h"
#include "base/log.h"
#include "server/builder.h"
#include "server/document.h"
#include "server/handler.h"
#include "server/reply.h"

namespace server {
namespace {

using std::chrono::seconds;

// A label program is copied `copies` times into memory: both the count and the whole
// payload are bounded so one small request cannot ask for gigabytes.
constexpr int64_t kMaxZPLCopies = 1000;
// 64 MiB, checked against the zpl length times copies before any copy is made.
constexpr size_t kMaxZPLPayload = 64 * 1024 * 1024;

constexpr std::string_view kMethodNotAllowed = "método no permitido";

struct ZPLRequest {
    PrinterTarget printer;
    std::string zpl;
    int64_t copies = 0;
};

// Reads and decodes the body, answering the request itself when that fails.
base::Result<base::Json> readJSONBody(const Request& req, Response& res) {
    // On failure the reply is already written, 413 for a body that is too large and 400 otherwise,
    // so callers only return.
    auto body = req.readBody();
    if (!body) {
        if (isBodyTooLarge(body.error())) jsonError(res, body.error().text(), 413);
        else jsonError(res, "JSON inválido: " + body.error().text(), 400);
        return base::fail(std::move(body).error());
    }
    auto json = base::parseJson(*body);
    // A parse error also answers 400 here and is passed on unchanged.
    if (!json) jsonError(res, "JSON inválido: " + json.error().text(), 400);
    return json;
}

base::Result<ZPLRequest> zplRequestFromJSON(const base::Json& j) {
    TRY(base::expectObject(j, "PrintZPLRequest"));
    ZPLRequest r;
    // printer is optional. Without it the default target fails later in resolvePrinter.
    if (const base::Json* target = base::findMember(j, "printer")) r.printer = TRY(printerTargetFromJSON(*target));
    TRY(base::readField(j, "zpl", r.zpl, "zpl"));
    TRY(base::readField(j, "copies", r.copies, "copies"));
    return r;
}

}  // namespace

base::Result<Server::ResolvedPrinter> Server::resolvePrinter(const PrinterTarget& t) const {
    // The order is name, then ip, then comPort, then spoolerName. The first non-empty field
    // decides and the others are ignored.
    if (!t.name.empty()) {
        // The config is read at call time, so a printer placed in the store applies to the next
        // request.
        const auto cfg = store_.Get();
        if (cfg->printers)
            for (const auto& p : *cfg->printers) {
                // Names must match exactly, case included, so Caja1 does not find caja1.
                if (p.name != t.name) continue;
                const seconds timeout(p.timeoutSeconds);
                // Any type other than usb builds a network printer. The configured dialect is used
                // and the request's dialect is ignored.
                if (p.type == "usb")
                    return ResolvedPrinter{std::make_unique<printer::USBPrinter>(
                                               p.name, p.comPort, static_cast<int>(p.baudRate), timeout),
                                           p.dialect};
                return ResolvedPrinter{std::make_unique<printer::NetworkPrinter>(
                                           p.name, p.address, static_cast<int>(p.port), timeout),
                                       p.dialect};
            }
        return base::fail("impresora {} no encontrada en la configuración", base::quote(t.name));
    }
    if (!t.ip.empty()) {
        const int64_t port = t.port == 0 ? 9100 : t.port;
        return ResolvedPrinter{std::make_unique<printer::NetworkPrinter>(fmt::format("ip:{}:{}", t.ip, port), t.ip,
                                                                         static_cast<int>(port), seconds(10)),
                               t.dialect};
    }
    if (!t.comPort.empty()) {
        // Baud 0 means 9600.
        const int64_t baud = t.baudRate == 0 ? 9600 : t.baudRate;
        return ResolvedPrinter{std::make_unique<printer::USBPrinter>(fmt::format("usb:{}", t.comPort), t.comPort,
                                                                     static_cast<int>(baud), seconds(10)),
                               t.dialect};
    }
    if (!t.spoolerName.empty())
        return ResolvedPrinter{
            std::make_unique<printer::SpoolerPrinter>(fmt::format("spooler:{}", t.spoolerName), t.spoolerName),
            t.dialect};
    return base::fail("debes indicar 'name', 'ip' o 'com_port' en el campo 'printer'");
}

// The steps run in this order: method, body, request fields, printer, then job. Each failure
// answers at once with its own status: 405, 400, 422 for a job that cannot be built, and 500 for a
// failed print.
void Server::handlePrint(const Request& req, Response& res) const {
    if (req.method != "POST") return jsonError(res, kMethodNotAllowed, 405);
    auto json = readJSONBody(req, res);
    if (!json) return;
    auto request = printRequestFromJSON(*json);
    if (!request) return jsonError(res, "JSON inválido: " + request.error().text(), 400);
    auto target = resolvePrinter(request->printer);
    if (!target) return jsonError(res, target.error().text(), 400);
    // The job settings come from the config as it stands for this request.
    const auto cfg = store_.Get();
    auto job = buildJob(*request, cfg->escpos.cancelChineseMode, cfg->escpos.separatorStyle, target->dialect);
    if (!job) return jsonError(res, "error al construir el trabajo de impresión: " + job.error().text(), 422);
    // The name is taken before Print so it can label both the log line and the reply.
    const std::string label = target->printer->Name();
    if (auto printed = target->printer->Print(*job); !printed) {
        base::logf("ERROR imprimiendo en {}: {}", label, printed.error().text());
        return jsonError(res, "error al imprimir: " + printed.error().text(), 500);
    }
    base::logf("Impresión exitosa → {} ({} bytes)", label, job->size());
    jsonOK(res, toJSON(PrintResponse{"ok", fmt::format("impreso en {} ({} bytes)", label, job->size())}));
}

void Server::handlePrintZPL(const Request& req, Response& res) const {
    if (req.method != "POST") return jsonError(res, kMethodNotAllowed, 405);
    auto json = readJSONBody(req, res);
    if (!json) return;
    auto request = zplRequestFromJSON(*json);
    if (!request) return jsonError(res, "JSON inválido: " + request.error().text(), 400);
    // Blank zpl is refused before the printer is resolved, but the payload itself is sent
    // untrimmed.
    if (base::trimSpace(request->zpl).empty()) return jsonError(res, "el campo 'zpl' es obligatorio", 400);
    auto target = resolvePrinter(request->printer);
    if (!target) return jsonError(res, target.error().text(), 400);
    // A missing, zero or negative count prints one label.
    const int64_t copies = request->copies >= 1 ? request->copies : 1;
    if (copies > kMaxZPLCopies)
        return jsonError(res, fmt::format("el campo 'copies' admite como máximo {} etiquetas", kMaxZPLCopies), 400);
    // This bound runs before reserve, so an oversize job is refused without allocating. For
    // example, 1000 copies of a 70,000-byte program make 70,000,000 bytes, which is over the
    // 67,108,864-byte limit.
    if (request->zpl.size() * static_cast<size_t>(copies) > kMaxZPLPayload)
        return jsonError(res, fmt::format("el trabajo ZPL supera el límite de {} MiB", kMaxZPLPayload >> 20), 400);
    std::string payload;
    payload.reserve(request->zpl.size() * static_cast<size_t>(copies));
    // The copies are joined unchanged into one job and sent in a single Print call.
    for (int64_t i = 0; i < copies; ++i) payload += request->zpl;
    const std::string label = target->printer->Name();
    if (auto printed = target->printer->Print(payload); !printed) {
        base::logf("ERROR imprimiendo ZPL en {}: {}", label, printed.error().text());
        return jsonError(res, "error al imprimir: " + printed.error().text(), 500);
    }
    base::logf("Impresión ZPL exitosa → {} ({} etiqueta(s), {} bytes)", label, copies, payload.size());
    jsonOK(res, toJSON(PrintResponse{"ok", fmt::format("impreso en {} ({} etiqueta(s))", label, copies)}));
}

}  // namespace server
