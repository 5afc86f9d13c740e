/*
 * Opens a serial port by name and writes to it under a deadline. open builds a device path, opens
 * the port exclusively for overlapped I/O and sets an 8N1 line without flow control; only then
 * does SerialPort take the handle, which its destructor closes. write sends overlapped chunks on
 * one event, and each wait is bounded by what the deadline leaves. On time-out it cancels the
 * pending write and purges the driver's output before failing.
 */
#include "platform/serial.h"

#include <algorithm>
#include <string>

#include "platform/win/win.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

base::Error serialError(std::string_view text, DWORD code) {
    return base::Error(std::string(text), static_cast<int>(code));
}

// Not-found and busy codes get fixed texts, and any other code carries the system's message; every
// branch keeps the code.
base::Error openError(DWORD code) {
    switch (code) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND: return serialError(kSerialPortNotFound, code);
        // What a COM port held by another handle answers to an exclusive open.
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION: return serialError(kSerialPortBusy, code);
        default: return base::Error(win::errorText(code), static_cast<int>(code));
    }
}

std::wstring devicePath(std::string_view name) {
    std::wstring path = win::wide(name);
    // COM3 becomes \\.\COM3 in the device namespace; a name that already starts with that prefix
    // is left as given.
    if (!path.starts_with(LR"(\\.\)")) path.insert(0, LR"(\\.\)");
    return path;
}

bool applyLineMode(HANDLE port, int baudRate) {
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    // A baud rate of zero or less is refused before the driver is asked; the current state is read
    // first so fields not set below keep the driver's values.
    if (baudRate <= 0 || !GetCommState(port, &dcb)) return false;
    dcb.BaudRate = static_cast<DWORD>(baudRate);
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.fBinary = TRUE;
    dcb.fParity = FALSE;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fTXContinueOnXoff = TRUE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fErrorChar = FALSE;
    dcb.fNull = FALSE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    dcb.fAbortOnError = FALSE;
    dcb.XonLim = 2048;
    dcb.XoffLim = 512;
    dcb.XonChar = 0x11;
    dcb.XoffChar = 0x13;
    if (!SetCommState(port, &dcb)) return false;
    // Reads return as soon as a byte is there and otherwise wait for one; writes have no
    // driver time-out (the caller's deadline bounds them).
    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = MAXDWORD;
    timeouts.ReadTotalTimeoutMultiplier = MAXDWORD;
    timeouts.ReadTotalTimeoutConstant = MAXDWORD - 1;
    return SetCommTimeouts(port, &timeouts) != 0;
}

DWORD waitMillis(Clock::time_point deadline) {
    // Rounded up, so 0.3 ms left waits 1 ms rather than 0; a past deadline is clamped to 0, and
    // the top stays below INFINITE so the wait ends.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<DWORD>(std::clamp<long long>(left, 0, INFINITE - 1));
}

// Stops the pending write and drops what the driver still holds, so the handle closes at once.
base::Error timedOut(HANDLE port, OVERLAPPED* pending) {
    if (pending != nullptr) {
        DWORD ignored = 0;
        CancelIoEx(port, pending);
        // Waits for the cancel to finish, so the driver no longer uses the caller's OVERLAPPED or
        // buffer on return.
        GetOverlappedResult(port, pending, &ignored, TRUE);
    }
    PurgeComm(port, PURGE_TXABORT | PURGE_TXCLEAR);
    return serialError(kSerialWriteTimeout, ERROR_TIMEOUT);
}

}  // namespace

base::Result<SerialPort> SerialPort::open(std::string_view name, int baudRate) {
    // Share mode 0: the port is ours alone until closed; a second opener is refused.
    HANDLE port = CreateFileW(devicePath(name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (port == INVALID_HANDLE_VALUE) return base::fail(openError(GetLastError()));
    if (!applyLineMode(port, baudRate)) {
        // Read before CloseHandle, which may overwrite the thread's last error.
        const DWORD code = GetLastError();
        CloseHandle(port);
        return base::fail(serialError(kInvalidSerialPort, code));
    }
    return SerialPort(reinterpret_cast<uintptr_t>(port));
}

SerialPort::~SerialPort() {
    if (handle_ != kClosed) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

base::Result<void> SerialPort::write(std::string_view data, Deadline deadline) {
    const HANDLE port = reinterpret_cast<HANDLE>(handle_);
    win::Handle done(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!done.valid()) return base::fail(win::lastError());
    size_t sent = 0;
    while (sent < data.size()) {
        if (Clock::now() >= deadline) return base::fail(timedOut(port, nullptr));
        OVERLAPPED op{};
        op.hEvent = done.get();
        // WriteFile takes a DWORD length, so larger data goes out in pieces; a short write leaves
        // the rest for the next turn of the loop.
        const auto chunk = static_cast<DWORD>(std::min<size_t>(data.size() - sent, MAXDWORD));
        if (!WriteFile(port, data.data() + sent, chunk, nullptr, &op) &&
            GetLastError() != ERROR_IO_PENDING)
            return base::fail(win::lastError());
        if (WaitForSingleObject(done.get(), waitMillis(deadline)) == WAIT_TIMEOUT)
            return base::fail(timedOut(port, &op));
        DWORD written = 0;
        if (!GetOverlappedResult(port, &op, &written, FALSE)) return base::fail(win::lastError());
        sent += written;
    }
    return {};
}

}  // namespace platform
