// libcups, loaded by name at the first spooler job or listing. Linking it would map its
// TLS, Kerberos and D-Bus dependencies into every idle service, about a third of its memory.
#pragma once

#include <memory>

#include <cups/cups.h>

#include "base/error.h"

namespace platform::cups {

#define TESK_CUPS_FUNCTIONS(X)                                                                  \
    X(cupsCancelJob2) X(cupsCreateJob) X(cupsDoRequest) X(cupsEncryption) X(cupsFinishDocument) \
    X(cupsLastError) X(cupsLastErrorString) X(cupsServer) X(cupsStartDocument)                  \
    X(cupsWriteRequestData) X(httpAssembleURIf) X(httpClose) X(httpConnect2) X(httpSetTimeout) \
    X(ippAddString) X(ippAddStrings) X(ippDelete) X(ippFirstAttribute) X(ippGetGroupTag)        \
    X(ippGetInteger) X(ippGetName) X(ippGetString) X(ippGetValueTag) X(ippNewRequest)           \
    X(ippNextAttribute) X(ippPort)

// The functions used, with libcups' own signatures.
struct Library {
#define TESK_CUPS_MEMBER(name) decltype(&::name) name = nullptr;
    TESK_CUPS_FUNCTIONS(TESK_CUPS_MEMBER)
#undef TESK_CUPS_MEMBER
};

// The library, loaded once per process and never unloaded; or why it could not be loaded.
[[nodiscard]] base::Result<const Library*> library();

struct HttpClose {
    const Library* lib;
    void operator()(http_t* http) const { lib->httpClose(http); }
};
using Connection = std::unique_ptr<http_t, HttpClose>;

struct IppDelete {
    const Library* lib;
    void operator()(ipp_t* ipp) const { lib->ippDelete(ipp); }
};
using Message = std::unique_ptr<ipp_t, IppDelete>;

// This thread's last libcups error, or errno's when libcups has no text for it.
[[nodiscard]] base::Error lastError(const Library& lib);

// Whether an IPP status is a failure (the "OK, but" statuses are not).
[[nodiscard]] inline bool failed(ipp_status_t status) { return status > IPP_STATUS_OK_CONFLICTING; }

// A connection of our own to the configured server (CUPS_SERVER, client.conf), closed by its
// owner; libcups' shared per-thread connection would outlive the request. cupsd answers a
// local request at once: the time-outs only bound a wedged or unreachable server, so that no
// request thread is held for good.
[[nodiscard]] base::Result<Connection> connect(const Library& lib);

}  // namespace platform::cups
