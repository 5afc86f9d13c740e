/*
 * Runs the HTTP server under a service-style handler that talks through two channels: Execute
 * reports states on one and reads control requests from the other until a stop or shutdown.
 * runConsole creates both channels. It turns console stop signals into stop requests and relays
 * status reports only to remember the latest one. Run builds the handler and always takes the
 * console path.
 */
#include "service/service.h"

#include <memory>
#include <mutex>
#include <thread>

#include "base/log.h"
#include "platform/console.h"

namespace service {

std::pair<bool, uint32_t> windowsService::Execute(const std::vector<std::string>&,
                                                  Channel<ChangeRequest>& requests,
                                                  Channel<Status>& status) {
    status.send({State::StartPending, AcceptNone});
    // The server runs on a detached thread that Execute never joins. A serve failure is only
    // logged, so the handler keeps waiting for a stop.
    std::thread([serve = http_.listenAndServe] {
        if (auto served = serve(); !served) base::logf("HTTP server error: {}", served.error().text());
    }).detach();
    status.send({State::Running, AcceptStop | AcceptShutdown});
    // onStart is also detached, so a slow start hook cannot delay the request loop.
    if (onStart_) std::thread(onStart_).detach();

    // The loop ends on stop or shutdown, or once the request channel is closed and drained. Any
    // other command, interrogate included, is only logged.
    while (auto request = requests.receive()) {
        if (request->cmd == ControlStop || request->cmd == ControlShutdown) {
            status.send({State::StopPending, AcceptNone});
            // Closing the server is what makes listenAndServe return on its own thread.
            http_.close();
            break;
        }
        base::logf("unexpected control request: {{cmd:{} event_type:{} event_data:{} status:{{state:{} accepts:{}}} context:{}}}",
                   request->cmd, request->eventType, request->eventData,
                   static_cast<uint32_t>(request->currentStatus.state), request->currentStatus.accepts,
                   request->context);
    }
    // Every exit path returns (false, 0), so callers see success whether the loop ended by stop or
    // by a closed channel.
    return {false, 0};
}

base::Result<void> runConsole(windowsService& handler) {
    // Shared with the signal hook, which lives as long as the process.
    struct Console {
        Channel<ChangeRequest> requests;
        Channel<Status> statuses;
        std::mutex mu;
        Status last;
    };
    auto console = std::make_shared<Console>();
    platform::onConsoleStop([console] {
        // The lock stops this copy of last from tearing while the relay thread is assigning it.
        std::lock_guard lock(console->mu);
        console->requests.send({ControlStop, 0, 0, console->last, 0});
    });
    // The relay keeps the last status so each stop request carries it; reports are not shown.
    std::thread relay([console] {
        while (auto s = console->statuses.receive()) {
            std::lock_guard lock(console->mu);
            console->last = *s;
        }
    });
    const auto result = handler.Execute({}, console->requests, console->statuses);
    // Closing statuses only after Execute returns lets the relay drain every report, StopPending
    // included, before join; closing it earlier would drop the final state.
    console->statuses.close();
    relay.join();
    // A non-zero exit code becomes an error that carries the code as its number.
    if (result.second != 0)
        return base::fail(base::Error(fmt::format("el servicio terminó con el código {}", result.second),
                                      static_cast<int>(result.second)));
    return {};
}

base::Result<void> Run(HttpServerControl http, std::function<void()> onStart) {
    windowsService handler(std::move(http), std::move(onStart));
    base::logf("Modo consola (no servicio Windows)");
    return runConsole(handler);
}

}  // namespace service
