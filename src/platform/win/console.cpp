#include "platform/console.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <cstdlib>

#include "platform/win/win.h"

namespace platform {
namespace {

std::function<void()>* stopCallback = nullptr;

BOOL WINAPI consoleHandler(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            if (stopCallback != nullptr) (*stopCallback)();
            // After a close, log-off or shut-down Windows ends the process as soon as
            // this returns: give the stop a moment to finish its work first.
            if (event >= CTRL_CLOSE_EVENT) Sleep(5000);
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

void onConsoleStop(std::function<void()> onStop) {
    stopCallback = new std::function<void()>(std::move(onStop));
    SetConsoleCtrlHandler(consoleHandler, TRUE);
}

void useBinaryStdio() {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

void exitProcess(int status) {
    std::fflush(stdout);
    std::fflush(stderr);
    ExitProcess(static_cast<UINT>(status));
}

}  // namespace platform
