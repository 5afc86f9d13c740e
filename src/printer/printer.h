// The printer transports: one finished job of bytes to a network, serial or spooler printer.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "base/error.h"

namespace printer {

// One target printer. Each Print is a whole job: it opens the connection, port or spooler
// document, writes every byte and closes again, on every path; nothing is kept between jobs.
class Printer {
public:
    virtual ~Printer() = default;

    // The label given at construction, for log lines and replies.
    [[nodiscard]] virtual std::string Name() const = 0;
    [[nodiscard]] virtual base::Result<void> Print(std::string_view job) = 0;
};

// A printer's time-out as applied: the given one when positive, otherwise 5 seconds. A
// time-out of zero or less would put every deadline in the past and fail each job at once.
[[nodiscard]] constexpr std::chrono::milliseconds effectiveTimeout(
    std::chrono::milliseconds timeout) {
    return timeout > std::chrono::milliseconds::zero() ? timeout : std::chrono::seconds(5);
}

// "host:port", with an IPv6 literal (any address with a colon) in brackets.
[[nodiscard]] std::string joinHostPort(std::string_view host, int port);

// A raw TCP printer (port 9100 and the like). `timeout` bounds the connect and, separately,
// the write of the whole job.
class NetworkPrinter final : public Printer {
public:
    NetworkPrinter(std::string name, std::string address, int port,
                   std::chrono::milliseconds timeout);

    [[nodiscard]] std::string Name() const override { return name_; }
    [[nodiscard]] base::Result<void> Print(std::string_view job) override;

private:
    std::string name_;
    std::string address_;  // host name or IP address, without brackets or port
    int port_;
    std::chrono::milliseconds timeout_;
};

// A printer on a serial port ("COM3", "/dev/ttyUSB0"), which is how USB printers with a
// virtual COM port are reached. The line is 8N1 at `baudRate` (0 means 9600).
class USBPrinter final : public Printer {
public:
    USBPrinter(std::string name, std::string comPort, int baudRate,
               std::chrono::milliseconds timeout);

    [[nodiscard]] std::string Name() const override { return name_; }
    [[nodiscard]] base::Result<void> Print(std::string_view job) override;

private:
    std::string name_;
    std::string comPort_;
    int baudRate_;
    std::chrono::milliseconds timeout_;
};

// A queue of the system's print spooler, fed one raw document "ESC/POS Job" per job.
class SpoolerPrinter final : public Printer {
public:
    SpoolerPrinter(std::string name, std::string printerName);

    [[nodiscard]] std::string Name() const override { return name_; }
    [[nodiscard]] base::Result<void> Print(std::string_view job) override;

private:
    std::string name_;
    std::string printerName_;
};

}  // namespace printer
