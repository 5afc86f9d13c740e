// The two texts fixed when the programs are built.
#pragma once

#include <string_view>

namespace base {

inline constexpr std::string_view kBuildVersion = TESK_VERSION;
inline constexpr std::string_view kBuildChannel = TESK_CHANNEL;

}  // namespace base
