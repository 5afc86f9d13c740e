#include <cerrno>
#include <cstring>
#include <memory>

#include <cups/cups.h>

#include "platform/queues.h"

namespace platform {
namespace {

// cupsd answers a local request at once; these only bound a wedged or unreachable server.
constexpr int kConnectMillis = 30000;
constexpr double kReplySeconds = 30.0;

struct HttpClose {
    void operator()(http_t* http) const { httpClose(http); }
};
struct IppDelete {
    void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};

base::Error cupsError() {
    const char* text = cupsLastErrorString();
    if (text == nullptr || *text == '\0') return base::Error(std::strerror(errno), errno);
    return base::Error(text, static_cast<int>(cupsLastError()));
}

base::Error listingFailed() { return cupsError().wrap("EnumPrinters falló"); }

// The printer groups of a CUPS-Get-Printers reply; one group per queue or class.
std::vector<PrintQueue> queuesOf(ipp_t* reply) {
    std::vector<PrintQueue> queues;
    ipp_attribute_t* attr = ippFirstAttribute(reply);
    while (attr != nullptr) {
        while (attr != nullptr && ippGetGroupTag(attr) != IPP_TAG_PRINTER) attr = ippNextAttribute(reply);
        PrintQueue queue;
        for (; attr != nullptr && ippGetGroupTag(attr) == IPP_TAG_PRINTER; attr = ippNextAttribute(reply)) {
            const char* name = ippGetName(attr);
            if (name == nullptr) continue;
            if (std::strcmp(name, "printer-name") == 0 && ippGetValueTag(attr) == IPP_TAG_NAME)
                queue.name = ippGetString(attr, 0, nullptr);
            else if (std::strcmp(name, "printer-type") == 0 && ippGetValueTag(attr) == IPP_TAG_ENUM)
                queue.attributes = static_cast<uint32_t>(ippGetInteger(attr, 0));
        }
        if (!queue.name.empty()) queues.push_back(std::move(queue));
    }
    return queues;
}

}  // namespace

// The server's own queues through CUPS-Get-Printers rather than cupsGetDests: the latter
// also browses the network for printers that are not queues (and waits for them), and
// mixes in the user's lpoptions instances, neither of which a print request can name.
base::Result<std::vector<PrintQueue>> listPrintQueues() {
    std::unique_ptr<http_t, HttpClose> http(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC,
                                                         cupsEncryption(), 1, kConnectMillis, nullptr));
    if (http == nullptr) return base::fail(listingFailed());
    httpSetTimeout(http.get(), kReplySeconds, nullptr, nullptr);
    ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
    static const char* const wanted[] = {"printer-name", "printer-type"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, wanted);
    std::unique_ptr<ipp_t, IppDelete> reply(cupsDoRequest(http.get(), request, "/"));
    // cupsd answers "not found" when it has no queue at all.
    if (cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND) return std::vector<PrintQueue>{};
    if (reply == nullptr || cupsLastError() > IPP_STATUS_OK_CONFLICTING) return base::fail(listingFailed());
    return queuesOf(reply.get());
}

}  // namespace platform
