/*
 * Turns an Info into JSON, and works out the machine identity once from the real system sources.
 */
#include "device/device.h"

#include "device/identity.h"

namespace device {

base::Json toJSON(const Info& info) {
    base::Json j;
    j["id"] = info.id;
    j["hostname"] = info.hostname;
    j["source"] = info.source;
    return j;
}

const Info& Get() {
    static OnceInfo cache;
    return cache.get([] { return identify(systemSources()); });
}

}  // namespace device
