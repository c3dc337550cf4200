/*
 * Builds the rows behind --list from two sources and formats them. listedDevices() copies what the
 * worker has found; refusedDevices() takes that result and searches the bus for supported
 * interfaces missing from it that fail to open for lack of permission. Both fill the same
 * ListedDevice, so textLine() and jsonArray() need no worker and no lock. The update procedure
 * uses the first function too, for the version it compares.
 */
#include "cli/device_list.h"

#include <cerrno>
#include <iterator>
#include <mutex>
#include <utility>

#include "control/targets.h"
#include "control/translations.h"
#include "devices/device_tables.h"
#include "hid/hid_internal.h"
#include "worker/iap_thread.h"

namespace cli {

namespace {

QString familyName(uint8_t dcduFamily) {
    return dcduFamily ? QStringLiteral("DCDU") : QStringLiteral("23DG");
}

bool isListed(const std::vector<ListedDevice>& listed, const char* path) {
    for (const ListedDevice& device : listed)
        if (device.path == path) return true;
    return false;
}

}  // namespace

QString hex4(uint16_t value) {
    // Pads with zeros, so 0x1A becomes "001A" and columns line up.
    return QString::asprintf("%04X", value);
}

std::vector<ListedDevice> listedDevices(IAPThread& worker, const AnnouncedVersions& versions) {
    const auto target = static_cast<UpdateTarget>(worker.target);
    std::vector<ListedDevice> out;
    // Held over the whole loop, because the worker's thread may change foundDevices meanwhile. The
    // rows are copies, so the caller can use them after the lock is gone.
    std::lock_guard<std::mutex> lock(worker.foundDevicesLock);
    for (const auto& found : worker.foundDevices) {
        ListedDevice device;
        device.target = target;
        device.vendorId = found->vendorId;
        device.productId = found->productId;
        device.dcduFamily = found->dcduFamily;
        device.inBootloader = found->inBootloader != 0;
        device.firmwareVersion = found->firmwareVersion;
        device.newVersion = control::newVersionFor(target, found->dcduFamily, versions);
        device.path = found->path;
        out.push_back(std::move(device));
    }
    return out;
}

// Works from the worker's own table: each row is enumerated by vendor and product, and what
// survives the filters below is reported with the row's family and mode. The devices already
// listed must come from the same worker, since the path is what tells them apart.
std::vector<ListedDevice> refusedDevices(IAPThread& worker, const std::vector<ListedDevice>& listed,
                                         const AnnouncedVersions& versions) {
    const auto target = static_cast<UpdateTarget>(worker.target);
    std::vector<ListedDevice> out;
    for (uint8_t i = 0; i < worker.deviceTableSize; ++i) {
        const SupportedDevice& row = worker.deviceTable[i];
        hid_device_info* entries = hid_enumerate(row.vendorId, row.productId);
        for (hid_device_info* entry = entries; entry; entry = entry->next) {
            if (!entry->path || isListed(listed, entry->path)) continue;
            // The enumeration was asked for vendor and product alone, so a device with several
            // interfaces gives several entries; the interface number is checked here.
            if (!matchesRow(row, entry->vendor_id, entry->product_id, entry->interface_number))
                continue;
            // Opening is the only sure test; a device that opens after all
            // (a rule applied meanwhile) is the worker's to find, not refused.
            if (hid_device* device = hid_open_path(entry->path)) {
                hid_close(device);
                continue;
            }
            // Read straight after the failed open, before another open can replace it. Other
            // errors, such as a node that has just vanished, do not make the device a refused one.
            if (hid_last_open_error() != EACCES) continue;
            ListedDevice device;
            device.target = target;
            device.vendorId = entry->vendor_id;
            device.productId = entry->product_id;
            device.dcduFamily = row.dcduFamily;
            device.inBootloader = row.inBootloader != 0;
            // The device cannot be asked for its version, so the release number from the
            // enumeration stands in for it.
            device.firmwareVersion = entry->release_number;
            device.newVersion = control::newVersionFor(target, row.dcduFamily, versions);
            // Copied into a std::string, because the entry is freed with the whole enumeration
            // after the loop.
            device.path = entry->path;
            device.accessDenied = true;
            out.push_back(std::move(device));
        }
        hid_free_enumeration(entries);
    }
    return out;
}

QString textLine(const ListedDevice& device) {
    // The negative width pads the keyword on the right to eight columns: "mouse" gets three
    // spaces.
    QString line = QStringLiteral("%1%2:%3  ")
                       .arg(control::targetKeyword(device.target), -8)
                       .arg(hex4(device.vendorId), hex4(device.productId));
    // Ends the line early: the advice takes the place of mode and versions.
    if (device.accessDenied) {
        return line + QStringLiteral(
                          "cannot be opened without permission (%1): install the udev rule %2, "
                          "then unplug and replug the device")
                          .arg(QString::fromStdString(device.path), control::installedUdevRule());
    }
    // The running version means nothing in this mode, so it is left out of the line.
    if (device.inBootloader) {
        line += QStringLiteral("in bootloader  new %1").arg(hex4(device.newVersion));
    } else {
        line += QStringLiteral("firmware %1  new %2  normal")
                    .arg(hex4(device.firmwareVersion), hex4(device.newVersion));
    }
    return line;
}

QByteArray jsonArray(const std::vector<ListedDevice>& devices) {
    // Written by hand so that the keys keep the documented order.
    const auto string = [](const QString& value) {
        QString out = QStringLiteral("\"");
        for (const QChar c : value) {
            if (c == QLatin1Char('"') || c == QLatin1Char('\\')) {
                out += QLatin1Char('\\');
                out += c;
            } else if (c.unicode() < 0x20) {
                out += QString::asprintf("\\u%04x", c.unicode());
            } else {
                out += c;
            }
        }
        return out + QLatin1Char('"');
    };
    QString out = QStringLiteral("[");
    for (size_t i = 0; i < devices.size(); ++i) {
        const ListedDevice& device = devices[i];
        // The values are finished JSON, quoted where needed, which lets firmware_version be a bare
        // null in the bootloader.
        const std::pair<const char*, QString> fields[] = {
            {"target", string(control::targetKeyword(device.target))},
            {"vendor_id", string(hex4(device.vendorId))},
            {"product_id", string(hex4(device.productId))},
            {"family", string(familyName(device.dcduFamily))},
            {"mode",
             string(device.inBootloader ? QStringLiteral("bootloader") : QStringLiteral("normal"))},
            {"firmware_version",
             device.inBootloader ? QStringLiteral("null") : string(hex4(device.firmwareVersion))},
            {"new_version", string(hex4(device.newVersion))},
            {"path", string(QString::fromStdString(device.path))},
            {"access",
             string(device.accessDenied ? QStringLiteral("denied") : QStringLiteral("ok"))},
        };
        out += i == 0 ? QStringLiteral("\n  {") : QStringLiteral(",\n  {");
        for (size_t f = 0; f < std::size(fields); ++f) {
            out += f == 0 ? QStringLiteral("\n") : QStringLiteral(",\n");
            // Both markers are filled by one call, so a per cent sign inside a value is not taken
            // for another marker.
            out += QStringLiteral("    \"%1\": %2")
                       .arg(QLatin1String(fields[f].first), fields[f].second);
        }
        out += QStringLiteral("\n  }");
    }
    // Without devices the bracket closes on the same line, giving "[]".
    out += devices.empty() ? QStringLiteral("]\n") : QStringLiteral("\n]\n");
    return out.toUtf8();
}

}  // namespace cli
