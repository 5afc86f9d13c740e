// tesk-printer: the local print service and its command line.
#include <cstdio>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "base/flags.h"
#include "base/format.h"
#include "base/version.h"
#include "platform/console.h"
#include "run.h"

namespace {

// Returns the exit status of a command it knows, or -1 for any other word so that main can print
// the unknown-command message and usage. The five service-management words are recognised, but
// each only reports on stderr that it is not available yet and returns 1.
int dispatch(const std::string& cmd) {
    if (cmd == "run") return app::runService();
    if (cmd == "install" || cmd == "uninstall" || cmd == "start" || cmd == "stop" || cmd == "restart") {
        std::fputs(fmt::format("El comando {} aún no está disponible en esta versión\n", base::quote(cmd)).c_str(),
                   stderr);
        return 1;
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    platform::useBinaryStdio();
    base::FlagSet flags("tesk-printer");
    // Parse writes straight into the references returned here. "restart" and "restart-delay" are
    // registered so that Parse accepts them, but nothing in main reads their values.
    auto& cmd = flags.String("cmd", "run", "Comando: run | install | uninstall | start | stop | restart | version");
    auto& version = flags.Bool("version", false, "Imprime la versión y sale");
    flags.Bool("restart", true, "Reiniciar automaticamente si el servicio falla (solo install)");
    flags.Uint("restart-delay", 5, "Segundos a esperar antes de reiniciar (solo install)");

    // A help request exits 0 and a flag error exits 2, and each prints the usage text on stderr.
    switch (flags.Parse(std::vector<std::string>(argv + 1, argv + argc))) {
        case base::FlagSet::Outcome::Help:
            std::fputs(flags.usage().c_str(), stderr);
            return 0;
        case base::FlagSet::Outcome::Error:
            std::fputs((flags.error() + "\n" + flags.usage()).c_str(), stderr);
            return 2;
        case base::FlagSet::Outcome::Parsed:
            break;
    }
    // Either -version or -cmd version prints the build version and channel to stdout and exits 0.
    if (version || cmd == "version") {
        std::fputs(fmt::format("tesk-printer {} ({})\n", base::kBuildVersion, base::kBuildChannel).c_str(), stdout);
        return 0;
    }
    const int status = dispatch(cmd);
    // Any status of 0 or more, 1 included, goes through platform::exitProcess. Only dispatch's -1
    // reaches the unknown-command message below.
    if (status >= 0) platform::exitProcess(status);
    std::fputs(fmt::format("Comando desconocido: {}\n", base::quote(cmd)).c_str(), stderr);
    std::fputs(flags.usage().c_str(), stderr);
    return 1;
}
