/*
 * Sends one job to a raw TCP printer over a connection of its own. The connect is bounded by the
 * time-out, and the write gets a fresh deadline of the same length, counted from after the
 * connect.
 */
#include "printer/printer.h"

#include <chrono>
#include <string>

#include "platform/net.h"

namespace printer {

std::string joinHostPort(std::string_view host, int port) {
    // Any colon marks an IPv6 literal: fe80::1 with 9100 gives [fe80::1]:9100.
    if (host.find(':') != std::string_view::npos)
        return "[" + std::string(host) + "]:" + std::to_string(port);
    return std::string(host) + ":" + std::to_string(port);
}

NetworkPrinter::NetworkPrinter(std::string name, std::string address, int port,
                               std::chrono::milliseconds timeout)
    : name_(std::move(name)),
      address_(std::move(address)),
      port_(port),
      timeout_(effectiveTimeout(timeout)) {}

base::Result<void> NetworkPrinter::Print(std::string_view job) {
    auto connection = TRY(platform::connectTcp(address_, port_, timeout_),
                          "no se pudo conectar a {}", joinHostPort(address_, port_));
    TRY(connection.setWriteDeadline(std::chrono::steady_clock::now() + timeout_),
        "error configurando deadline");
    TRY(connection.writeAll(job), "error al enviar datos");
    return {};
}

}  // namespace printer
