#include <filesystem>

#include <gtest/gtest.h>

#include "device/identity.h"
#include "temp_dir.h"

namespace device {
namespace {

namespace fs = std::filesystem;

// The identifier is no secret, but nobody else may swap it for theirs.
TEST(DeviceIdFileTest, CreatedOrRewrittenForTheOwnerOnly) {
    for (const char* before : {"", "  \n"}) {
        testing_support::TempDir dir;
        const fs::path file = dir.path() / "device_id";
        if (*before != '\0') {
            dir.write("device_id", before);
            fs::permissions(file, fs::perms(0644));
        }
        (void)loadOrCreateID(file, systemSources().random);
        EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    }
}

}  // namespace
}  // namespace device
