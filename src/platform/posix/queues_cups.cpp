#include <cstring>

#include "platform/posix/cups_library.h"
#include "platform/queues.h"

namespace platform {
namespace {

// The printer groups of a CUPS-Get-Printers reply; one group per queue or class.
std::vector<PrintQueue> queuesOf(const cups::Library& lib, ipp_t* reply) {
    std::vector<PrintQueue> queues;
    ipp_attribute_t* attr = lib.ippFirstAttribute(reply);
    while (attr != nullptr) {
        while (attr != nullptr && lib.ippGetGroupTag(attr) != IPP_TAG_PRINTER) attr = lib.ippNextAttribute(reply);
        PrintQueue queue;
        for (; attr != nullptr && lib.ippGetGroupTag(attr) == IPP_TAG_PRINTER; attr = lib.ippNextAttribute(reply)) {
            const char* name = lib.ippGetName(attr);
            if (name == nullptr) continue;
            if (std::strcmp(name, "printer-name") == 0 && lib.ippGetValueTag(attr) == IPP_TAG_NAME)
                queue.name = lib.ippGetString(attr, 0, nullptr);
            else if (std::strcmp(name, "printer-type") == 0 && lib.ippGetValueTag(attr) == IPP_TAG_ENUM)
                queue.attributes = static_cast<uint32_t>(lib.ippGetInteger(attr, 0));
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
    const cups::Library& lib = *TRY(cups::library(), "EnumPrinters falló");
    cups::Connection http = TRY(cups::connect(lib), "EnumPrinters falló");
    ipp_t* request = lib.ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
    static const char* const wanted[] = {"printer-name", "printer-type"};
    lib.ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, wanted);
    cups::Message reply(lib.cupsDoRequest(http.get(), request, "/"), cups::IppDelete{&lib});
    // cupsd answers "not found" when it has no queue at all.
    if (lib.cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND) return std::vector<PrintQueue>{};
    if (reply == nullptr || cups::failed(lib.cupsLastError()))
        return base::fail(cups::lastError(lib).wrap("EnumPrinters falló"));
    return queuesOf(lib, reply.get());
}

}  // namespace platform
