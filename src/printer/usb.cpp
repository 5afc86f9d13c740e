#include "printer/printer.h"

#include <algorithm>
#include <chrono>

#include "platform/serial.h"

namespace printer {
namespace {

constexpr int kDefaultBaudRate = 9600;

// A healthy job may take longer than the time-out at a low line speed (20 KB of raster at
// 9600 bit/s need about 21 seconds), so the write is bounded by the time-out plus the time
// the line needs for the job: 10 bits a byte in 8N1.
std::chrono::steady_clock::duration writeAllowance(std::chrono::milliseconds timeout, int baudRate,
                                                   size_t bytes) {
    const auto lineTime = std::chrono::microseconds(static_cast<long long>(bytes) * 10 * 1'000'000 /
                                                    std::max(baudRate, 1));
    return timeout + lineTime;
}

}  // namespace

USBPrinter::USBPrinter(std::string name, std::string comPort, int baudRate,
                       std::chrono::milliseconds timeout)
    : name_(std::move(name)),
      comPort_(std::move(comPort)),
      baudRate_(baudRate == 0 ? kDefaultBaudRate : baudRate),
      timeout_(effectiveTimeout(timeout)) {}

base::Result<void> USBPrinter::Print(std::string_view job) {
    auto port =
        TRY(platform::SerialPort::open(comPort_, baudRate_), "no se pudo abrir {}", comPort_);
    const auto deadline =
        std::chrono::steady_clock::now() + writeAllowance(timeout_, baudRate_, job.size());
    TRY(port.write(job, deadline), "error al escribir en {}", comPort_);
    return {};
}

}  // namespace printer
