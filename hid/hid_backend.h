// The seam under the HID access layer, chosen at link time: the product links
// the hidraw backend (system hidapi), tests and the demo link the emulated
// bus (emulator/). Each backend defines every function below.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/node_lock.h"

namespace hidbackend {

struct Entry {
    std::string path;
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint16_t releaseNumber = 0;
    uint16_t usagePage = 0;
    uint16_t usage = 0;
    int interfaceNumber = -1;
};

struct Device;  // a backend's open device; opaque to the layer

int init();
int exit();
// The present interfaces whose identifiers equal the given ones (0 = any),
// each node once, in the platform's order.
std::vector<Entry> enumerate(uint16_t vendorId, uint16_t productId);
// Opens in blocking mode. On failure returns null and sets *error to an errno
// value (EACCES when permission was refused). *platformHandle receives the
// device's file descriptor (or the emulator's equivalent), -1 if unknown.
Device* open(const char* path, int* platformHandle, int* error);
void close(Device* device);
// Writes one output report (report ID first). Bytes written or -1. May block;
// the layer bounds it.
int write(Device* device, const unsigned char* data, size_t length);
// milliseconds: 0 returns at once, -1 waits without limit. 0 = no report.
int readTimeout(Device* device, unsigned char* data, size_t length, int milliseconds);
int sendFeatureReport(Device* device, const unsigned char* data, size_t length);
int getFeatureReport(Device* device, unsigned char* data, size_t length);
int getInputReport(Device* device, unsigned char* data, size_t length);
int getIndexedString(Device* device, int index, wchar_t* string, size_t maxlen);
const wchar_t* error(Device* device);  // null device: the last global error
// Vendor, product and release number of the device behind a platform handle.
bool releaseInfo(int platformHandle, uint16_t* vendorId, uint16_t* productId,
                 uint16_t* releaseNumber);
// The USB port path ("1-1.2", see platform::parseUsbPortPath) of the device
// behind a platform handle, opened from node `path`, shorter than `limit`;
// empty when it has none (not on USB) or it cannot be read.
std::string portPath(int platformHandle, const char* path, size_t limit);
// The same for node `path` without opening it.
std::string portPathOf(const char* path, size_t limit);

// The node's lock between processes (platform/node_lock.h): taken once,
// without waiting. A lock number >= 0 while held; -1 with *error set
// otherwise: EWOULDBLOCK when another holds it (then *holder, when given,
// names it where it can be named), EACCES when the node cannot be opened
// for writing.
int lockNode(const char* path, int* error, std::optional<platform::ClaimHolder>* holder);
void unlockNode(int lock);

}  // namespace hidbackend
