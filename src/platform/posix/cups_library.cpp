/*
 * Loads libcups by name at run time and fills a Library with one function pointer for each name in
 * the function list. library() keeps the outcome of the first load, success or error, in a
 * function-local static, so later calls return the same pointer or the same error without loading
 * again.
 */
#include "platform/posix/cups_library.h"

#include <dlfcn.h>

#include <cerrno>
#include <cstring>

namespace platform::cups {
namespace {

constexpr const char* kSoname = "libcups.so.2";
constexpr int kConnectMillis = 30000;
constexpr double kReplySeconds = 30.0;

base::Result<Library> load() {
    void* handle = ::dlopen(kSoname, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return base::fail("no se pudo cargar {}: {}", kSoname, ::dlerror());
    Library lib;
#define TESK_CUPS_LOAD(name)                                                       \
    lib.name = reinterpret_cast<decltype(lib.name)>(::dlsym(handle, #name));       \
    if (lib.name == nullptr) return base::fail("{} no tiene la función {}", kSoname, #name);
    TESK_CUPS_FUNCTIONS(TESK_CUPS_LOAD)
#undef TESK_CUPS_LOAD
    return lib;
}

}  // namespace

base::Result<const Library*> library() {
    // Initialised once even under concurrent first calls; a failed load is kept too and never
    // retried.
    static const base::Result<Library> loaded = load();
    if (!loaded) return std::unexpected(loaded.error());
    return &*loaded;
}

base::Error lastError(const Library& lib) {
    const char* text = lib.cupsLastErrorString();
    // An empty text from libcups means the failure lay below it, so errno is reported instead.
    if (text == nullptr || *text == '\0') return base::Error(std::strerror(errno), errno);
    return base::Error(text, static_cast<int>(lib.cupsLastError()));
}

base::Result<Connection> connect(const Library& lib) {
    // AF_UNSPEC accepts either address family; the connect is blocking and gives up after 30000
    // ms.
    http_t* http = lib.httpConnect2(lib.cupsServer(), lib.ippPort(), nullptr, AF_UNSPEC, lib.cupsEncryption(), 1,
                                    kConnectMillis, nullptr);
    if (http == nullptr) return base::fail(lastError(lib));
    // Each reply then waits at most 30 seconds; no time-out callback is set.
    lib.httpSetTimeout(http, kReplySeconds, nullptr, nullptr);
    return Connection(http, HttpClose{&lib});
}

}  // namespace platform::cups
