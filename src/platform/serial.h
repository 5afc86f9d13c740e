// Serial ports opened for one printer job: exclusive, 8N1, DTR and RTS on, no flow control.
#pragma once

#include <chrono>
#include <cstdint>
#include <string_view>
#include <utility>

#include "base/error.h"

namespace platform {

// The serial layer's own error texts, the same on every system.
inline constexpr std::string_view kSerialPortNotFound = "Serial port not found";
inline constexpr std::string_view kSerialPortBusy = "Serial port busy";
inline constexpr std::string_view kInvalidSerialPort = "Invalid serial port";
inline constexpr std::string_view kSerialWriteTimeout = "Serial port write timeout";

// An open serial port, held exclusively until it goes out of scope.
class SerialPort {
public:
    using Deadline = std::chrono::steady_clock::time_point;

    // Opens `name` ("COM3" or "\\.\COM3" on Windows, a device path such as /dev/ttyUSB0
    // elsewhere) at `baudRate` bits per second, 8 data bits, no parity, one stop bit, raw
    // bytes both ways. A port that another job or program holds fails with kSerialPortBusy.
    [[nodiscard]] static base::Result<SerialPort> open(std::string_view name, int baudRate);

    SerialPort(SerialPort&& other) noexcept : handle_(std::exchange(other.handle_, kClosed)) {}
    SerialPort& operator=(SerialPort&&) = delete;
    SerialPort(const SerialPort&) = delete;
    ~SerialPort();

    // Writes all of `data` and waits until the driver has sent it on. At `deadline` the rest
    // is discarded and the write fails with kSerialWriteTimeout, so closing never waits.
    [[nodiscard]] base::Result<void> write(std::string_view data, Deadline deadline);

private:
    explicit SerialPort(uintptr_t handle) : handle_(handle) {}

    static constexpr uintptr_t kClosed = ~uintptr_t{0};  // -1 and INVALID_HANDLE_VALUE alike

    uintptr_t handle_;
};

}  // namespace platform
