// What both faces know of the two targets: which values name one, the
// keyword that names it, and which version the updater carries for a device.
#pragma once

#include <QString>
#include <cstdint>

#include "platform/version_data.h"
#include "worker/messages.h"

namespace control {

// A posted value names the mouse or the dongle.
constexpr bool isTarget(uintptr_t value) {
    return value == Mouse || value == Dongle;
}

// "mouse" or "dongle": the command line's keyword and the claim's name,
// never translated.
QString targetKeyword(UpdateTarget target);

// The version the updater carries, and announces as new, for a device of
// `target` whose bootloader is of the DCDU family (dcduFamily 1) or not.
uint16_t newVersionFor(UpdateTarget target, uint8_t dcduFamily, const AnnouncedVersions& versions);

}  // namespace control
