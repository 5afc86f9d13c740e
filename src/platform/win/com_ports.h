// The two ways Windows names its COM ports: the device walk that also reads USB identities,
// and the registry's plain list that stands in when the walk fails.
#pragma once

#include <vector>

#include "base/error.h"
#include "platform/ports.h"

namespace platform::win {

// The present devices of the "Ports" setup class whose PortName begins with "COM", in the
// system's order, with their USB identity and friendly name.
[[nodiscard]] base::Result<std::vector<SerialPortInfo>> walkPortDevices();

// The names under HKLM\HARDWARE\DEVICEMAP\SERIALCOMM, without identity; none when the key
// does not exist.
[[nodiscard]] base::Result<std::vector<SerialPortInfo>> serialCommPorts();

}  // namespace platform::win
