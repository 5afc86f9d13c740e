#include "platform/spooler.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include <cups/cups.h>

#include "base/format.h"

namespace platform {
namespace {

// cupsd answers a local request at once; these only bound a wedged or unreachable server,
// so that a job cannot hold its request thread for good.
constexpr int kConnectMillis = 30000;
constexpr double kReplySeconds = 30.0;

struct HttpClose {
    void operator()(http_t* http) const { httpClose(http); }
};
using Connection = std::unique_ptr<http_t, HttpClose>;

struct IppDelete {
    void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};

base::Error cupsError() {
    const char* text = cupsLastErrorString();
    if (text == nullptr || *text == '\0') return base::Error(std::strerror(errno), errno);
    return base::Error(text, static_cast<int>(cupsLastError()));
}

bool failed(ipp_status_t status) { return status > IPP_STATUS_OK_CONFLICTING; }

// A connection of our own, closed with the job; libcups' shared per-thread connection
// would outlive it.
base::Result<Connection> connectToServer() {
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                kConnectMillis, nullptr);
    if (http == nullptr) return base::fail(cupsError());
    httpSetTimeout(http, kReplySeconds, nullptr, nullptr);
    return Connection(http);
}

// Asks for the queue itself, so that an unknown name fails here and not as a refused job.
base::Result<void> findQueue(http_t* http, const std::string& printer) {
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
                     "/printers/%s", printer.c_str());
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                 "printer-name");
    std::unique_ptr<ipp_t, IppDelete> reply(cupsDoRequest(http, request, "/"));
    if (reply == nullptr || failed(cupsLastError())) return base::fail(cupsError());
    return {};
}

base::Result<void> sendDocument(http_t* http, const std::string& printer, int job,
                                const std::string& title, std::string_view data) {
    if (cupsStartDocument(http, printer.c_str(), job, title.c_str(), CUPS_FORMAT_RAW, 1) !=
        HTTP_STATUS_CONTINUE)
        return base::fail(cupsError().wrap("StartPagePrinter falló"));
    if (cupsWriteRequestData(http, data.data(), data.size()) != HTTP_STATUS_CONTINUE) {
        base::Error error = cupsError().wrap("WritePrinter falló");
        cupsFinishDocument(http, printer.c_str());
        return base::fail(std::move(error));
    }
    // The server judges the document only once it has all of it; a refusal here is a
    // failed write, not a printed job.
    if (failed(cupsFinishDocument(http, printer.c_str())))
        return base::fail(cupsError().wrap("WritePrinter falló"));
    return {};
}

}  // namespace

base::Result<void> printRawDocument(std::string_view printer, std::string_view documentName,
                                    std::string_view data) {
    const std::string name(printer);
    const std::string title(documentName);
    Connection http = TRY(connectToServer(), "OpenPrinter({}) falló", base::quote(name));
    TRY(findQueue(http.get(), name), "OpenPrinter({}) falló", base::quote(name));
    if (data.empty()) return {};
    const int job = cupsCreateJob(http.get(), name.c_str(), title.c_str(), 0, nullptr);
    if (job == 0) return base::fail(cupsError().wrap("StartDocPrinter falló"));
    auto sent = sendDocument(http.get(), name, job, title, data);
    // A job left without its document would wait in the queue for one; nothing stays behind.
    if (!sent) cupsCancelJob2(http.get(), name.c_str(), job, 0);
    return sent;
}

}  // namespace platform
