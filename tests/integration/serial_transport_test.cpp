// The serial transport against a socat pseudo-terminal pair: the printer side is one end,
// the test reads what arrives at the other.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "child_process.h"
#include "platform/serial.h"
#include "printer/printer.h"
#include "temp_dir.h"

namespace {

using namespace std::literals;
using testing_support::ChildProcess;

// Owns a file descriptor and closes it once; copying is deleted so no descriptor is closed twice.
class Fd {
public:
    // O_NOCTTY keeps the pseudo-terminal from becoming the test's controlling terminal; O_NONBLOCK
    // lets reads rely on poll. A failed open leaves -1, which get returns.
    explicit Fd(const std::filesystem::path& path)
        : fd_(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    [[nodiscard]] int get() const { return fd_; }

private:
    int fd_;
};

class SerialTransportTest : public testing::Test {
protected:
    void SetUp() override {
        // Each test gets a fresh pair; the two -d flags make socat log more to socat.log, which is
        // shown if the links never appear.
        socat_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{"socat", "-d", "-d",
                                     "pty,raw,echo=0,link=" + printerSide().string(),
                                     "pty,raw,echo=0,link=" + readerSide().string()},
            dir_.path() / "socat.log");
        // socat creates the links only after opening both pseudo-terminals; waitFor gives up after
        // ten seconds.
        ASSERT_TRUE(testing_support::waitFor([&] {
            return std::filesystem::exists(printerSide()) && std::filesystem::exists(readerSide());
        })) << dir_.read("socat.log");
    }

    [[nodiscard]] std::filesystem::path printerSide() const { return dir_.path() / "printer"; }
    [[nodiscard]] std::filesystem::path readerSide() const { return dir_.path() / "reader"; }

    // Reads from `fd` until `count` bytes came or nothing more arrives for five seconds.
    static std::string readBytes(int fd, size_t count) {
        std::string bytes;
        char buffer[4096];
        pollfd p{fd, POLLIN, 0};
        // A single read takes up to 4096 bytes, so the result can be longer than count; an empty
        // or failed read stops the loop early.
        while (bytes.size() < count && ::poll(&p, 1, 5000) > 0) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0) break;
            bytes.append(buffer, static_cast<size_t>(n));
        }
        return bytes;
    }

    // Line settings a previous user may have left: cooked output, parity, flow control.
    void spoilLineSettings() const {
        Fd port(printerSide());
        termios tio{};
        ASSERT_EQ(::tcgetattr(port.get(), &tio), 0);
        // Each setting is the opposite of what the transport must leave: output and input
        // translation, XON/XOFF, 7 bits with even parity, two stop bits, RTS/CTS, canonical mode
        // with echo, and 1200 baud.
        tio.c_oflag |= OPOST | ONLCR;
        tio.c_iflag |= ICRNL | IXON | IXOFF;
        tio.c_cflag = (tio.c_cflag & ~CSIZE) | CS7 | PARENB | CSTOPB | CRTSCTS;
        tio.c_lflag |= ICANON | ECHO;
        ::cfsetispeed(&tio, B1200);
        ::cfsetospeed(&tio, B1200);
        ASSERT_EQ(::tcsetattr(port.get(), TCSANOW, &tio), 0);
    }

    [[nodiscard]] termios lineSettings() const {
        // A new descriptor reads the settings, which the pseudo-terminal keeps after the printer
        // has closed it.
        Fd port(printerSide());
        termios tio{};
        EXPECT_EQ(::tcgetattr(port.get(), &tio), 0);
        return tio;
    }

    testing_support::TempDir dir_;
    std::unique_ptr<ChildProcess> socat_;
};

// With repeat 8 this gives 2048 bytes, each value from 0 to 255 appearing eight times.
std::string everyByteValue(int repeat) {
    std::string job;
    for (int r = 0; r < repeat; ++r)
        for (int i = 0; i < 256; ++i) job.push_back(static_cast<char>(i));
    return job;
}

TEST_F(SerialTransportTest, DeliversRawBytesAt8N1WithoutFlowControl) {
    struct Case {
        int baudRate;
        speed_t expected;
    };
    // A baud rate of 0 is expected to fall back to 9600.
    for (const Case& c : {Case{0, B9600}, Case{19200, B19200}, Case{115200, B115200}}) {
        SCOPED_TRACE(c.baudRate);
        spoilLineSettings();
        Fd reader(readerSide());
        // CR and LF would be rewritten by ICRNL or ONLCR, and 0x11 and 0x13 would be taken as XON
        // and XOFF, so they arrive unchanged only on a raw line; the job is 2052 bytes.
        const std::string job = everyByteValue(8) + "\r\n\x11\x13";
        printer::USBPrinter printer("usb:tty", printerSide().string(), c.baudRate, 5s);

        auto printed = printer.Print(job);

        ASSERT_TRUE(printed.has_value()) << printed.error().text();
        EXPECT_TRUE(readBytes(reader.get(), job.size()) == job);
        const termios tio = lineSettings();
        EXPECT_EQ(::cfgetospeed(&tio), c.expected);
        EXPECT_EQ(::cfgetispeed(&tio), c.expected);
        EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
        // Together with CS8 this checks 8N1 with no hardware flow control; CLOCAL and CREAD must
        // both be set.
        EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
        EXPECT_EQ(tio.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD));
        EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | ICRNL | ISTRIP), 0u);
        EXPECT_EQ(tio.c_oflag & OPOST, 0u);
        EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG), 0u);
    }
}

TEST_F(SerialTransportTest, PortHeldByAnotherJobIsBusyAndKeepsItsSettings) {
    {
        // The holder sets 19200 and keeps the port open until the end of this block.
        auto holder = platform::SerialPort::open(printerSide().string(), 19200);
        ASSERT_TRUE(holder.has_value()) << holder.error().text();
        printer::USBPrinter printer("usb:tty", printerSide().string(), 9600, 5s);

        auto printed = printer.Print("x");

        ASSERT_FALSE(printed.has_value());
        EXPECT_EQ(printed.error().text(),
                  "no se pudo abrir " + printerSide().string() + ": Serial port busy");
        // 19200 here shows that the refused open did not apply its 9600.
        const termios tio = lineSettings();
        EXPECT_EQ(::cfgetospeed(&tio), static_cast<speed_t>(B19200));
    }
    // Released with the holder: the next job gets the port.
    Fd reader(readerSide());
    printer::USBPrinter printer("usb:tty", printerSide().string(), 9600, 5s);
    auto printed = printer.Print("despues");
    ASSERT_TRUE(printed.has_value()) << printed.error().text();
    EXPECT_EQ(readBytes(reader.get(), 7), "despues");
}

TEST_F(SerialTransportTest, PortsThatCannotBeOpenedGiveTheSerialLayerText) {
    // A regular file that exists, to tell apart a path that is not a serial port from a path that
    // is missing.
    const auto plainFile = dir_.write("plain-file", "no soy un puerto");
    struct Case {
        std::string port;
        int baudRate;
        std::string text;
    };
    for (const Case& c : {
             // The cases cover a missing path, two openable paths that are not serial lines, and
             // baud rates that are not standard speeds or are negative.
             Case{(dir_.path() / "ttyNADA").string(), 9600, "Serial port not found"},
             Case{"/dev/null", 9600, "Invalid serial port"},
             Case{plainFile.string(), 9600, "Invalid serial port"},
             Case{printerSide().string(), 12345, "Invalid serial port"},
             Case{printerSide().string(), -9600, "Invalid serial port"},
         }) {
        printer::USBPrinter printer("usb", c.port, c.baudRate, 1s);
        auto printed = printer.Print("x");
        ASSERT_FALSE(printed.has_value()) << c.port;
        EXPECT_EQ(printed.error().text(), "no se pudo abrir " + c.port + ": " + c.text);
    }
    // A refused line setting closes the port again: it can be opened at once.
    EXPECT_TRUE(platform::SerialPort::open(printerSide().string(), 9600).has_value());
}

// Nobody reads the far end, so the pair's buffers fill and the write stalls; it must end at
// the time-out plus the line time of the job, and leave the port free.
TEST_F(SerialTransportTest, StalledLineFailsAtTheDeadline) {
    Fd reader(readerSide());
    // 1 MiB; at 4,000,000 baud with ten bits per byte, that is 10,485,760 bits over the line.
    const std::string job(1 << 20, 'x');
    const int baudRate = 4'000'000;  // line time of the job: about 2.6 seconds
    printer::USBPrinter printer("usb:tty", printerSide().string(), baudRate, 1s);

    const auto start = std::chrono::steady_clock::now();
    auto printed = printer.Print(job);
    const auto elapsed = std::chrono::steady_clock::now() - start;

    ASSERT_FALSE(printed.has_value());
    EXPECT_EQ(printed.error().text(),
              "error al escribir en " + printerSide().string() + ": Serial port write timeout");
    // The bound is the one-second timeout, the line time rounded up to three seconds, and ten
    // seconds of slack for a loaded machine.
    EXPECT_LT(elapsed, 1s + 3s + 10s);
    EXPECT_TRUE(platform::SerialPort::open(printerSide().string(), 9600).has_value());
}

}  // namespace
