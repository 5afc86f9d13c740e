// Console stop signals and the end of the process.
#pragma once

#include <functional>

namespace platform {

// Calls `onStop` (from a thread of its own) for every interrupt or termination signal of
// the console: SIGINT, SIGTERM, SIGHUP; on Windows Ctrl+C, Ctrl+Break, closing the
// console window, log-off and shut-down. Installed once per process.
void onConsoleStop(std::function<void()> onStop);

// Makes standard output and error write "\n" as it is: the Windows C runtime would turn
// it into "\r\n", and other programs read the version line byte for byte.
void useBinaryStdio();

// Ends the process at once with `status`, after flushing standard output and error;
// other threads end with it.
[[noreturn]] void exitProcess(int status);

}  // namespace platform
