// A network printer for load tests on 127.0.0.1: reads each job to its end, drops the bytes
// and counts the jobs. "carga" measures its own ceiling, so a figure through the service can
// be told apart from the listener's limit.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

int listenOn(int port) {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(s, 1024) != 0) {
        std::perror("bind/listen");
        std::exit(1);
    }
    return s;
}

// Each loop takes a job at a time, as a printer's raw port does: read to the end, close, next.
// Senders do not wait for this: the kernel completes their connections and buffers their
// bytes. (A thread per connection, or one poll loop over them all, took a tenth as many jobs a
// second on a 2-core machine: the backlog filled and connections waited for SYN retries.)
[[noreturn]] void serve(int port) {
    const int listener = listenOn(port);
    static std::atomic<uint64_t> jobs{0}, bytes{0};
    std::thread([] {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            std::printf("trabajos %llu bytes %llu\n", static_cast<unsigned long long>(jobs.load()),
                        static_cast<unsigned long long>(bytes.load()));
            std::fflush(stdout);
        }
    }).detach();
    std::printf("listo en 127.0.0.1:%d\n", port);
    std::fflush(stdout);
    // Two such loops on the one listener, one per core of the machine it was sized for.
    auto takeJobs = [listener] {
        char buffer[65536];
        for (;;) {
            const int c = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) continue;
            for (ssize_t n; (n = ::read(c, buffer, sizeof buffer)) > 0;) bytes += static_cast<uint64_t>(n);
            ::close(c);
            ++jobs;
        }
    };
    std::thread(takeJobs).detach();
    takeJobs();
    std::abort();  // takeJobs never returns
}

// Connect, write `size` bytes, close, as the service does per job, from `conns` threads.
void load(int port, int conns, int seconds, size_t size) {
    const std::string job(size, 'x');
    std::atomic<uint64_t> done{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < conns; ++t)
        threads.emplace_back([&] {
            sockaddr_in addr{};
            addr.sin_family = AF_INET;
            addr.sin_port = htons(static_cast<uint16_t>(port));
            addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            while (!stop) {
                const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
                const int one = 1;
                ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                if (::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
                    ::write(s, job.data(), job.size()) == static_cast<ssize_t>(job.size()))
                    ++done;
                ::close(s);
            }
        });
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    stop = true;
    for (auto& t : threads) t.join();
    std::printf("%d conexiones: %.0f trabajos/s\n", conns, static_cast<double>(done) / seconds);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "servir") serve(std::atoi(argv[2]));
    if (argc == 6 && std::string(argv[1]) == "carga") {
        load(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::strtoul(argv[5], nullptr, 10));
        return 0;
    }
    std::fprintf(stderr,
                 "uso: %s servir PUERTO\n"
                 "     %s carga PUERTO CONEXIONES SEGUNDOS BYTES\n",
                 argv[0], argv[0]);
    return 2;
}
