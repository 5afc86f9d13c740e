// System libraries loaded by name at first use, so that the program binds only kernel32 at
// start-up and still starts where an optional library is missing.
#pragma once

#include "platform/win/win.h"

namespace platform::win {

// Loads a library from the system folder only, never from the program's folder or the
// current one, where a planted copy could be waiting.
[[nodiscard]] inline HMODULE loadSystemLibrary(const wchar_t* name) {
    return LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
}

// The named export of `dll` as a pointer of type `Fn`; nullptr when it is missing, and
// `error` then keeps the first failure's code.
template <typename Fn>
void resolve(HMODULE dll, const char* name, Fn& fn, DWORD& error) {
    // Through void(*)(), the one function pointer type every other may be cast from.
    fn = reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(dll, name)));
    if (fn == nullptr && error == 0) error = GetLastError();
}

}  // namespace platform::win
