/*
 * Checks that two 32-byte draws from randomBytes both succeed, that they differ from each other,
 * and that the first is not all zeros.
 */
#include "platform/random.h"

#include <array>

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(DeviceSystemIdentityTest, RandomBytesDifferBetweenDraws) {
    std::array<uint8_t, 32> a{};
    std::array<uint8_t, 32> b{};
    ASSERT_TRUE(randomBytes(a).has_value());
    ASSERT_TRUE(randomBytes(b).has_value());
    EXPECT_NE(a, b);
    EXPECT_NE(a, (std::array<uint8_t, 32>{}));
}

}  // namespace
}  // namespace platform
