#include "platform/spooler.h"

#include <string>

#include "base/format.h"
#include "platform/posix/cups_library.h"

namespace platform {
namespace {

// Asks for the queue itself, so that an unknown name fails here and not as a refused job.
base::Result<void> findQueue(const cups::Library& lib, http_t* http, const std::string& printer) {
    char uri[HTTP_MAX_URI];
    lib.httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", lib.ippPort(),
                         "/printers/%s", printer.c_str());
    ipp_t* request = lib.ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    lib.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    lib.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                     "printer-name");
    cups::Message reply(lib.cupsDoRequest(http, request, "/"), cups::IppDelete{&lib});
    if (reply == nullptr || cups::failed(lib.cupsLastError())) return base::fail(cups::lastError(lib));
    return {};
}

base::Result<void> sendDocument(const cups::Library& lib, http_t* http, const std::string& printer, int job,
                                const std::string& title, std::string_view data) {
    if (lib.cupsStartDocument(http, printer.c_str(), job, title.c_str(), CUPS_FORMAT_RAW, 1) !=
        HTTP_STATUS_CONTINUE)
        return base::fail(cups::lastError(lib).wrap("StartPagePrinter falló"));
    if (lib.cupsWriteRequestData(http, data.data(), data.size()) != HTTP_STATUS_CONTINUE) {
        base::Error error = cups::lastError(lib).wrap("WritePrinter falló");
        lib.cupsFinishDocument(http, printer.c_str());
        return base::fail(std::move(error));
    }
    // The server judges the document only once it has all of it; a refusal here is a
    // failed write, not a printed job.
    if (cups::failed(lib.cupsFinishDocument(http, printer.c_str())))
        return base::fail(cups::lastError(lib).wrap("WritePrinter falló"));
    return {};
}

}  // namespace

base::Result<void> printRawDocument(std::string_view printer, std::string_view documentName,
                                    std::string_view data) {
    const std::string name(printer);
    const std::string title(documentName);
    const cups::Library& lib = *TRY(cups::library(), "OpenPrinter({}) falló", base::quote(name));
    cups::Connection http = TRY(cups::connect(lib), "OpenPrinter({}) falló", base::quote(name));
    TRY(findQueue(lib, http.get(), name), "OpenPrinter({}) falló", base::quote(name));
    if (data.empty()) return {};
    const int job = lib.cupsCreateJob(http.get(), name.c_str(), title.c_str(), 0, nullptr);
    if (job == 0) return base::fail(cups::lastError(lib).wrap("StartDocPrinter falló"));
    auto sent = sendDocument(lib, http.get(), name, job, title, data);
    // A job left without its document would wait in the queue for one; nothing stays behind.
    if (!sent) lib.cupsCancelJob2(http.get(), name.c_str(), job, 0);
    return sent;
}

}  // namespace platform
