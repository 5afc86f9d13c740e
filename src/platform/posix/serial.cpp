#include "platform/serial.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include "platform/posix/fd.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

struct Speed {
    int bitsPerSecond;
    speed_t code;
};

// termios speaks in speed codes; a rate outside this list cannot be set.
constexpr Speed kSpeeds[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
};

base::Error serialError(std::string_view text, int code) {
    return base::Error(std::string(text), code);
}
base::Error osError(int code) { return base::Error(std::strerror(code), code); }

base::Error openError(int code) {
    switch (code) {
        case ENOENT:
        case ENODEV:
        case ENXIO:
        case ENOTDIR: return serialError(kSerialPortNotFound, code);
        case EBUSY:
        case EWOULDBLOCK: return serialError(kSerialPortBusy, code);
        default: return osError(code);
    }
}

// Raw 8N1: no translation of line ends or special characters in either direction (ESC/POS
// is binary), no flow control, modem lines ignored for carrier, reads wait for a byte.
bool applyLineMode(int fd, int baudRate) {
    const auto* speed = std::find_if(std::begin(kSpeeds), std::end(kSpeeds),
                                     [&](const Speed& s) { return s.bitsPerSecond == baudRate; });
    termios tio{};
    if (speed == std::end(kSpeeds) || ::tcgetattr(fd, &tio) != 0) return false;
    tio.c_iflag &=
        ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY | INPCK);
    tio.c_oflag &= ~OPOST;
    tio.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    tio.c_cflag |= CS8 | CREAD | CLOCAL;
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    if (::cfsetispeed(&tio, speed->code) != 0 || ::cfsetospeed(&tio, speed->code) != 0)
        return false;
    return ::tcsetattr(fd, TCSANOW, &tio) == 0;
}

// A device without modem lines (a pseudo-terminal, some USB adapters) refuses the request;
// that is no reason to refuse the port.
bool raiseDtrAndRts(int fd) {
    const int lines = TIOCM_DTR | TIOCM_RTS;
    return ::ioctl(fd, TIOCMBIS, &lines) == 0 || errno == ENOTTY || errno == EINVAL;
}

int pollTimeout(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
}

// Drops what the driver still holds, so that close(2) does not wait for it to drain.
base::Error timedOut(int fd) {
    ::tcflush(fd, TCOFLUSH);
    return serialError(kSerialWriteTimeout, ETIMEDOUT);
}

base::Result<void> waitUntilSent(int fd, Clock::time_point deadline) {
    for (;;) {
        int queued = 0;
        if (::ioctl(fd, TIOCOUTQ, &queued) != 0 || queued <= 0) return {};
        const auto now = Clock::now();
        if (now >= deadline) return base::fail(timedOut(fd));
        std::this_thread::sleep_for(
            std::min<Clock::duration>(deadline - now, std::chrono::milliseconds(5)));
    }
}

}  // namespace

base::Result<SerialPort> SerialPort::open(std::string_view name, int baudRate) {
    const std::string path(name);
    // Non-blocking: the open must not wait for a carrier, nor a write for a stuck device.
    Fd fd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) return base::fail(openError(errno));
    // The lock keeps out our own other jobs (also as root); TIOCEXCL keeps out other programs.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return base::fail(openError(errno));
    if (!applyLineMode(fd.get(), baudRate) || !raiseDtrAndRts(fd.get()) ||
        ::ioctl(fd.get(), TIOCEXCL) != 0)
        return base::fail(serialError(kInvalidSerialPort, 0));
    return SerialPort(static_cast<uintptr_t>(fd.release()));
}

SerialPort::~SerialPort() {
    if (handle_ == kClosed) return;
    const int fd = static_cast<int>(handle_);
    // A pseudo-terminal keeps its flags after the last close; leave it open to others again.
    ::ioctl(fd, TIOCNXCL);
    ::close(fd);
}

base::Result<void> SerialPort::write(std::string_view data, Deadline deadline) {
    const int fd = static_cast<int>(handle_);
    size_t sent = 0;
    while (sent < data.size()) {
        if (Clock::now() >= deadline) return base::fail(timedOut(fd));
        const ssize_t n = ::write(fd, data.data() + sent, data.size() - sent);
        if (n >= 0) {
            sent += static_cast<size_t>(n);
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, pollTimeout(deadline)) < 0 && errno != EINTR)
                return base::fail(osError(errno));
        } else if (errno != EINTR) {
            return base::fail(osError(errno));
        }
    }
    return waitUntilSent(fd, deadline);
}

}  // namespace platform
