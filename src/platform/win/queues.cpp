#include "platform/queues.h"

#include "platform/win/dll.h"
#include "platform/win/win.h"

namespace platform {
namespace {

// PRINTER_INFO_4W: name, server and attributes of one printer (24 bytes on 64-bit Windows).
struct PrinterInfo4 {
    wchar_t* printerName;
    wchar_t* serverName;
    DWORD attributes;
};

constexpr DWORD kLocalAndConnections = 0x2 | 0x4;  // PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS
// A printer added between the size query and the listing makes the buffer short; a few
// more tries absorb that instead of failing the listing.
constexpr int kAttempts = 4;

using EnumPrintersFn = BOOL(WINAPI*)(DWORD, wchar_t*, DWORD, BYTE*, DWORD, DWORD*, DWORD*);

struct Enumerator {
    EnumPrintersFn enumPrinters = nullptr;
    DWORD loadError = 0;
};

// Resolved once per process at the first listing, like the spooler transport's functions.
const Enumerator& enumerator() {
    static const Enumerator api = [] {
        Enumerator e;
        HMODULE dll = win::loadSystemLibrary(L"winspool.drv");
        if (dll == nullptr)
            e.loadError = GetLastError();
        else
            win::resolve(dll, "EnumPrintersW", e.enumPrinters, e.loadError);
        return e;
    }();
    return api;
}

base::Error listingFailed(base::Error cause) {
    return std::move(cause).wrap("EnumPrinters falló");
}

std::vector<PrintQueue> queuesOf(const std::vector<BYTE>& buffer, DWORD count) {
    const auto* entries = reinterpret_cast<const PrinterInfo4*>(buffer.data());
    std::vector<PrintQueue> queues;
    queues.reserve(count);
    for (DWORD i = 0; i < count; ++i) {
        const PrinterInfo4& e = entries[i];
        queues.push_back(
            {e.printerName != nullptr ? win::narrow(e.printerName) : std::string(), e.attributes});
    }
    return queues;
}

}  // namespace

base::Result<std::vector<PrintQueue>> listPrintQueues() {
    const Enumerator& api = enumerator();
    if (api.loadError != 0)
        return base::fail(
            listingFailed(base::Error(win::errorText(api.loadError), static_cast<int>(api.loadError))));
    DWORD needed = 0;
    DWORD count = 0;
    // The first call only learns the size; with no printers it succeeds and needs nothing.
    const BOOL sized = api.enumPrinters(kLocalAndConnections, nullptr, 4, nullptr, 0, &needed, &count);
    if (needed == 0) {
        // A spooler that is not running fails here; saying so beats a silent empty list.
        if (!sized && GetLastError() != ERROR_INSUFFICIENT_BUFFER)
            return base::fail(listingFailed(win::lastError()));
        return std::vector<PrintQueue>{};
    }
    std::vector<BYTE> buffer;
    for (int attempt = 1;; ++attempt) {
        buffer.assign(needed, 0);
        if (api.enumPrinters(kLocalAndConnections, nullptr, 4, buffer.data(), needed, &needed, &count))
            return queuesOf(buffer, count);
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed <= buffer.size() || attempt == kAttempts)
            return base::fail(listingFailed(win::lastError()));
    }
}

}  // namespace platform
