// The service handler and the console runner: how `run` lives until it is told to stop.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/error.h"
#include "service/channel.h"

namespace service {

// The states and controls of the Windows service API, with their numeric values.
enum class State : uint32_t { Stopped = 1, StartPending = 2, StopPending = 3, Running = 4 };
enum Accepts : uint32_t { AcceptNone = 0, AcceptStop = 1, AcceptShutdown = 4 };
enum Control : uint32_t { ControlStop = 1, ControlInterrogate = 4, ControlShutdown = 5 };

struct Status {
    State state = State::Stopped;
    uint32_t accepts = AcceptNone;
};

struct ChangeRequest {
    uint32_t cmd = 0;
    uint32_t eventType = 0;
    uintptr_t eventData = 0;
    Status currentStatus{};
    uintptr_t context = 0;
};

// What the handler needs of the HTTP server: serve until closed, and close at once.
struct HttpServerControl {
    std::function<base::Result<void>()> listenAndServe;  // success when closed
    std::function<void()> close;
};

// The service handler, one per process.
class windowsService {
public:
    windowsService(HttpServerControl http, std::function<void()> onStart)
        : http_(std::move(http)), onStart_(std::move(onStart)) {}

    // Runs the HTTP server until a stop or shutdown request arrives; returns
    // (service-specific flag, exit code).
    std::pair<bool, uint32_t> Execute(const std::vector<std::string>& args,
                                      Channel<ChangeRequest>& requests, Channel<Status>& status);

private:
    HttpServerControl http_;
    std::function<void()> onStart_;
};

// Runs the handler until it returns: in the console here; service mode plugs in front.
[[nodiscard]] base::Result<void> Run(HttpServerControl http, std::function<void()> onStart);

// The console runner alone: every console stop signal becomes a stop request.
[[nodiscard]] base::Result<void> runConsole(windowsService& handler);

}  // namespace service
