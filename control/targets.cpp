/*
 * Stateless lookups in which a target other than Mouse counts as the dongle.
 */
#include "control/targets.h"

namespace control {

QString targetKeyword(UpdateTarget target) {
    return target == Mouse ? QStringLiteral("mouse") : QStringLiteral("dongle");
}

uint16_t newVersionFor(UpdateTarget target, uint8_t dcduFamily, const AnnouncedVersions& versions) {
    // Outside the DCDU family both targets share one version.
    if (!dcduFamily) return versions.dg23;
    return target == Mouse ? versions.mouseDcdu : versions.dongleDcdu;
}

}  // namespace control
