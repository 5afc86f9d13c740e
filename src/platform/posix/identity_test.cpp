/*
 * Tests the identity functions against the files they read: the expected machine identifier is
 * rebuilt with the same fallback order, and the host name is compared with the kernel's proc
 * entry.
 */
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "base/format.h"
#include "platform/identity.h"

namespace platform {
namespace {

std::string fileText(const char* path) {
    std::ifstream in(path);
    return std::string(base::trimSpace(std::string{std::istreambuf_iterator<char>(in), {}}));
}

TEST(DeviceSystemIdentityTest, MachineIdComesFromTheFirstNonBlankFile) {
    std::string want = fileText("/etc/machine-id");
    if (want.empty()) want = fileText("/var/lib/dbus/machine-id");
    const std::optional<MachineID> id = machineID();
    // With both files blank or absent, machineID must give no value.
    if (want.empty()) {
        EXPECT_FALSE(id.has_value());
        return;
    }
    ASSERT_TRUE(id.has_value());
    EXPECT_EQ(id->id, want);
    EXPECT_EQ(id->source, "machine-id");
}

TEST(DeviceSystemIdentityTest, HostNameIsTheKernels) {
    auto name = hostName();
    ASSERT_TRUE(name.has_value()) << name.error().text();
    EXPECT_EQ(*name, fileText("/proc/sys/kernel/hostname"));
}

}  // namespace
}  // namespace platform
