/*
 * Sends raw bytes to a spooler queue through winspool functions found at run time.
 * printRawDocument opens the printer, writeJob starts a document, writePage starts a page and
 * writeDocument writes every byte in one call. Each level ends what it started whatever the inner
 * step returned, and passes that inner result up. Empty data opens and closes the printer without
 * starting a document.
 */
#include "platform/spooler.h"

#include <string>

#include "base/format.h"
#include "platform/win/win.h"

namespace platform {
namespace {

// DOC_INFO_1W: the document record of StartDocPrinterW at level 1.
struct DocInfo1 {
    wchar_t* docName;
    wchar_t* outputFile;
    wchar_t* dataType;
};

// Pointers into winspool.drv; loadError stays 0 only when the library loaded and every name
// resolved.
struct Winspool {
    using OpenPrinterFn = BOOL(WINAPI*)(wchar_t*, HANDLE*, void*);
    using StartDocFn = DWORD(WINAPI*)(HANDLE, DWORD, DocInfo1*);
    using WriteFn = BOOL(WINAPI*)(HANDLE, const void*, DWORD, DWORD*);
    using HandleFn = BOOL(WINAPI*)(HANDLE);

    OpenPrinterFn openPrinter = nullptr;
    StartDocFn startDoc = nullptr;
    HandleFn startPage = nullptr;
    WriteFn write = nullptr;
    HandleFn endPage = nullptr;
    HandleFn endDoc = nullptr;
    HandleFn closePrinter = nullptr;
    DWORD loadError = 0;
};

template <typename Fn>
void resolve(HMODULE dll, const char* name, Fn& fn, DWORD& error) {
    // Through void(*)(), the one function pointer type every other may be cast from.
    fn = reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(dll, name)));
    // Only the first failure is kept, so a later lookup cannot overwrite the code of the earlier
    // one.
    if (fn == nullptr && error == 0) error = GetLastError();
}

// Resolved at the first job, once per process: the program binds only kernel32 at load
// time and starts also where the spooler's library is missing.
const Winspool& winspool() {
    // The function-local static is initialised once even with concurrent callers, and its outcome,
    // a failed load included, holds for the rest of the process; the library is never freed, since
    // the pointers point into it.
    static const Winspool api = [] {
        Winspool w;
        HMODULE dll = LoadLibraryExW(L"winspool.drv", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (dll == nullptr) {
            w.loadError = GetLastError();
            return w;
        }
        resolve(dll, "OpenPrinterW", w.openPrinter, w.loadError);
        resolve(dll, "StartDocPrinterW", w.startDoc, w.loadError);
        resolve(dll, "StartPagePrinter", w.startPage, w.loadError);
        resolve(dll, "WritePrinter", w.write, w.loadError);
        resolve(dll, "EndPagePrinter", w.endPage, w.loadError);
        resolve(dll, "EndDocPrinter", w.endDoc, w.loadError);
        resolve(dll, "ClosePrinter", w.closePrinter, w.loadError);
        return w;
    }();
    return api;
}

base::Result<void> writeDocument(const Winspool& api, HANDLE printer, std::string_view data) {
    const auto length = static_cast<DWORD>(data.size());
    // Data of 4 GiB or more does not fit the DWORD length: with 2^32 + 5 bytes the cast gives 5,
    // the comparison differs and the job fails before any write.
    if (length != data.size())
        return base::fail("WritePrinter escribió 0 de {} bytes", data.size());
    DWORD written = 0;
    if (!api.write(printer, data.data(), length, &written))
        return base::fail(win::lastError().wrap("WritePrinter falló"));
    // A short write is an error here and is not retried.
    if (written != length)
        return base::fail("WritePrinter escribió {} de {} bytes", written, length);
    return {};
}

base::Result<void> writePage(const Winspool& api, HANDLE printer, std::string_view data) {
    if (!api.startPage(printer))
        return base::fail(win::lastError().wrap("StartPagePrinter falló"));
    auto written = writeDocument(api, printer, data);
    // The page is ended whether or not the write succeeded, and its own result is not checked.
    api.endPage(printer);
    return written;
}

base::Result<void> writeJob(const Winspool& api, HANDLE printer, std::string_view documentName,
                            std::string_view data) {
    std::wstring docName = win::wide(documentName);
    std::wstring dataType = L"RAW";  // passed to the printer as it is, no driver rendering
    // DOC_INFO_1W takes non-const pointers, so the strings are held in these locals, which outlive
    // the call.
    DocInfo1 info{docName.data(), nullptr, dataType.data()};
    if (api.startDoc(printer, 1, &info) == 0)
        return base::fail(win::lastError().wrap("StartDocPrinter falló"));
    auto written = writePage(api, printer, data);
    api.endDoc(printer);
    return written;
}

}  // namespace

base::Result<void> printRawDocument(std::string_view printer, std::string_view documentName,
                                    std::string_view data) {
    // Built once so that a missing library and a failed open are wrapped in the same text.
    const std::string openFailed = fmt::format("OpenPrinter({}) falló", base::quote(printer));
    const Winspool& api = winspool();
    if (api.loadError != 0)
        return base::fail(
            base::Error(win::errorText(api.loadError), static_cast<int>(api.loadError))
                .wrap(openFailed));
    std::wstring name = win::wide(printer);
    HANDLE handle = nullptr;
    if (!api.openPrinter(name.data(), &handle, nullptr))
        return base::fail(win::lastError().wrap(openFailed));
    auto result = data.empty() ? base::Result<void>{} : writeJob(api, handle, documentName, data);
    api.closePrinter(handle);
    return result;
}

}  // namespace platform
