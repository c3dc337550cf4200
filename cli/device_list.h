// What --list shows: the devices a worker lists, and the supported ones that
// are present but refuse to be opened, as text lines or as JSON.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/version_data.h"
#include "worker/messages.h"

class IAPThread;

namespace cli {

struct ListedDevice {
    UpdateTarget target = Mouse;
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint8_t dcduFamily = 0;
    bool inBootloader = false;
    uint16_t firmwareVersion = 0;  // meaningless in the bootloader
    uint16_t newVersion = 0;
    std::string path;
    bool accessDenied = false;
};

// Four upper-case hex digits, as identities and versions are shown.
QString hex4(uint16_t value);

// A snapshot of the worker's foundDevices, oldest first.
std::vector<ListedDevice> listedDevices(IAPThread& worker, const AnnouncedVersions& versions);

// Interfaces of the worker's supported identities that are on the bus, not
// among `listed`, and cannot be opened for lack of permission.
std::vector<ListedDevice> refusedDevices(IAPThread& worker, const std::vector<ListedDevice>& listed,
                                         const AnnouncedVersions& versions);

// One line, e.g. "mouse   3A1F:1003  firmware 1010  new 1016  normal".
QString textLine(const ListedDevice& device);

// A JSON array of objects, one per device, ending with a line break.
QByteArray jsonArray(const std::vector<ListedDevice>& devices);

}  // namespace cli
