#include <filesystem>
#include <ostream>

#include <gtest/gtest.h>

#include "platform/posix/sysfs_ports.h"
#include "temp_dir.h"

namespace platform {

void PrintTo(const SerialPortInfo& p, std::ostream* os) {
    *os << "{" << p.port << ", usb=" << p.isUSB << ", " << p.vendorID << ":" << p.productID << ", "
        << p.serialNumber << ", " << p.product << "}";
}

namespace {

namespace fs = std::filesystem;

// A sysfs tree laid out as the kernel does: class/tty/<name> links into devices/, where the
// tty's own directory links its `device` to the port device a driver bound.
class FakeSysfs {
public:
    const fs::path& root() const { return dir_.path(); }

    // A directory below devices/ with the given attribute files.
    fs::path device(const std::string& path,
                    std::initializer_list<std::pair<const char*, const char*>> attrs = {}) {
        const fs::path dir = root() / "devices" / path;
        fs::create_directories(dir);
        for (const auto& [name, value] : attrs)
            dir_.write(fs::relative(dir / name, root()).string(), value);
        return dir;
    }

    // A tty under `parent` (relative to devices/), listed in class/tty, with a `device` link
    // to `parent` unless it is virtual.
    void tty(const std::string& name, const std::string& parent, bool withDevice = true) {
        const fs::path ttyDir = device(parent + "/tty/" + name);
        if (withDevice)
            fs::create_directory_symlink("../../../" + fs::path(parent).filename().string(),
                                         ttyDir / "device");
        fs::create_directories(root() / "class" / "tty");
        fs::create_directory_symlink("../../devices/" + parent + "/tty/" + name,
                                     root() / "class" / "tty" / name);
    }

private:
    testing_support::TempDir dir_;
};

TEST(UsbSysfsListTest, ListsPortsWithTheIdentityOfTheirUsbDevice) {
    FakeSysfs sys;
    const std::string hub = "pci0000:00/0000:00:14.0/usb1";
    // The root hub has an idVendor too; the nearest device above the tty must win.
    sys.device(hub, {{"idVendor", "1d6b\n"}, {"idProduct", "0002\n"}});
    sys.device(hub + "/1-1", {{"idVendor", "067b\n"},
                              {"idProduct", "2303\n"},
                              {"serial", "A50285BI\n"},
                              {"product", "USB-Serial Controller\n"}});
    sys.device(hub + "/1-1/1-1:1.0", {{"bInterfaceClass", "ff\n"}});
    sys.device(hub + "/1-1/1-1:1.0/ttyUSB0");
    sys.tty("ttyUSB0", hub + "/1-1/1-1:1.0/ttyUSB0");
    // A CDC-ACM device without a serial number: the tty hangs straight from the interface.
    sys.device(hub + "/1-2", {{"idVendor", "2341\n"}, {"idProduct", "0043\n"}, {"product", "Arduino Uno\n"}});
    sys.device(hub + "/1-2/1-2:1.0");
    sys.tty("ttyACM0", hub + "/1-2/1-2:1.0");
    // A USB device whose product cannot be read is not shown as USB.
    sys.device(hub + "/1-3", {{"idVendor", "0403\n"}});
    sys.device(hub + "/1-3/1-3:1.0/ttyUSB1");
    sys.tty("ttyUSB1", hub + "/1-3/1-3:1.0/ttyUSB1");
    // The built-in UART, and a virtual console that is no port at all.
    sys.device("platform/serial8250");
    sys.tty("ttyS0", "platform/serial8250");
    sys.tty("tty0", "virtual", false);

    auto ports = listSysfsSerialPorts(sys.root());
    ASSERT_TRUE(ports.has_value()) << ports.error().text();
    const std::vector<SerialPortInfo> want = {
        {"/dev/ttyACM0", true, "2341", "0043", "", "Arduino Uno"},
        {"/dev/ttyS0", false, "", "", "", ""},
        {"/dev/ttyUSB0", true, "067B", "2303", "A50285BI", "USB-Serial Controller"},
        {"/dev/ttyUSB1", false, "", "", "", ""},
    };
    EXPECT_EQ(*ports, want);
}

TEST(UsbSysfsListTest, TreeWithoutTtyClassHasNoPorts) {
    testing_support::TempDir empty;
    auto ports = listSysfsSerialPorts(empty.path());
    ASSERT_TRUE(ports.has_value()) << ports.error().text();
    EXPECT_TRUE(ports->empty());
}

TEST(UsbSysfsListTest, UnreadableTtyClassIsAnError) {
    testing_support::TempDir dir;
    fs::create_directories(dir.path() / "class");
    dir.write("class/tty", "not a directory");
    auto ports = listSysfsSerialPorts(dir.path());
    ASSERT_FALSE(ports.has_value());
    EXPECT_EQ(ports.error().message(), "Could not enumerate serial ports");
    EXPECT_NE(ports.error().cause(), nullptr);
}

// This machine's own tree: every tty with a device shows, and nothing else does.
TEST(UsbSysfsListTest, RealSysfsListsEveryTtyWithADevice) {
    auto ports = listSerialPorts();
    ASSERT_TRUE(ports.has_value()) << ports.error().text();
    size_t withDevice = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/sys/class/tty", ec))
        if (fs::exists(entry.path() / "device")) ++withDevice;
    EXPECT_EQ(ports->size(), withDevice);
    for (const SerialPortInfo& p : *ports) {
        EXPECT_TRUE(p.port.starts_with("/dev/tty")) << p.port;
        EXPECT_TRUE(fs::exists("/sys/class/tty" / fs::path(p.port).filename() / "device")) << p.port;
        EXPECT_EQ(p.isUSB, p.vendorID.size() == 4 && p.productID.size() == 4) << p.port;
    }
}

}  // namespace
}  // namespace platform
