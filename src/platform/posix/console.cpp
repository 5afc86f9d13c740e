#include "platform/console.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <pthread.h>
#include <thread>

namespace platform {

void onConsoleStop(std::function<void()> onStop) {
    // Block the signals in every thread and take them on one waiting thread, so the
    // callback runs as ordinary code rather than inside a signal handler.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    // A shell starts background jobs with SIGINT ignored; an ignored signal is dropped
    // before sigwait can see it, so give each a disposition first.
    struct sigaction action {};
    action.sa_handler = [](int) {};
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &action, nullptr);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread([set, onStop = std::move(onStop)] {
        for (;;) {
            int sig = 0;
            if (sigwait(&set, &sig) == 0) onStop();
        }
    }).detach();
}

void useBinaryStdio() {}

void exitProcess(int status) {
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}

}  // namespace platform
