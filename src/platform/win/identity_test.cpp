#include <string>

#include <gtest/gtest.h>

#include "platform/identity.h"

namespace platform {
namespace {

// Windows (and Wine, when it makes a prefix) keeps a GUID for the machine in the registry.
TEST(DeviceSystemIdentityTest, MachineGuidIsReadFromTheRegistry) {
    const std::optional<MachineID> id = machineID();
    ASSERT_TRUE(id.has_value());
    EXPECT_EQ(id->source, "windows-machine-guid");
    ASSERT_EQ(id->id.size(), 36u) << id->id;
    for (size_t dash : {8, 13, 18, 23}) EXPECT_EQ(id->id[dash], '-') << id->id;
}

TEST(DeviceSystemIdentityTest, HostNameIsNotBlank) {
    auto name = hostName();
    ASSERT_TRUE(name.has_value()) << name.error().text();
    EXPECT_FALSE(name->empty());
    EXPECT_EQ(name->find('\0'), std::string::npos);
}

}  // namespace
}  // namespace platform
