// The HID backend seam over the in-process bus, for tests and the demo.
#include <cerrno>
#include <cstring>
#include <cwchar>
#include <string>

#include "emulator/emu_bus.h"
#include "hid/hid_backend.h"

namespace hidbackend {

// One open of a node. The handle belongs to this object until close() returns it to the bus;
// lastError keeps the latest failure and is not cleared by later successes.
struct Device {
    emu::NodeRef node;
    int handle = -1;
    std::wstring lastError;
};

namespace {

// Kept per thread, so error(nullptr) must be called on the thread whose open() failed.
thread_local std::wstring globalError;

// Turns each byte into one wchar_t without decoding multibyte text.
std::wstring widen(const char* text) {
    std::wstring wide;
    for (const char* c = text; *c; ++c) wide.push_back(static_cast<wchar_t>(*c));
    return wide;
}

// Stores the text on the device, or for the thread when there is none, and returns -1 so that
// callers can return its result directly.
int fail(Device* device, const char* why) {
    (device ? device->lastError : globalError) = widen(why);
    return -1;
}

}  // namespace

int init() {
    return 0;
}
int exit() {
    return 0;
}

std::vector<Entry> enumerate(uint16_t vendorId, uint16_t productId) {
    return emu::Bus::instance().enumerate(vendorId, productId);
}

// Both out parameters may be null. A failure sets the error code, a handle of -1 and the thread's
// message; a success clears all three sources of error text and code.
Device* open(const char* path, int* platformHandle, int* error) {
    int handle = -1;
    int err = 0;
    emu::NodeRef node = path ? emu::Bus::instance().open(path, nullptr, &handle, &err) : nullptr;
    if (!node) {
        if (!path) err = EINVAL;
        if (error) *error = err;
        if (platformHandle) *platformHandle = -1;
        globalError = widen(std::strerror(err));
        return nullptr;
    }
    if (error) *error = 0;
    if (platformHandle) *platformHandle = handle;
    globalError.clear();
    return new Device{std::move(node), handle, {}};
}

// The bus handle is closed before the object that stores it is deleted. Null is ignored.
void close(Device* device) {
    if (!device) return;
    emu::Bus::instance().closeHandle(device->handle);
    delete device;
}

int write(Device* device, const unsigned char* data, size_t length) {
    int written = emu::Bus::instance().write(device->node, data, length);
    if (written < 0) return fail(device, "write: device removed");
    return written;
}

// Only a negative result is a failure; 0 passes through and leaves lastError alone.
int readTimeout(Device* device, unsigned char* data, size_t length, int milliseconds) {
    int read = emu::Bus::instance().read(device->node, data, length, milliseconds);
    if (read < 0) return fail(device, "read: device removed");
    return read;
}

// The emulated devices have no feature or numbered input reports and no
// string descriptors.
int sendFeatureReport(Device* device, const unsigned char*, size_t) {
    return fail(device, "feature reports not supported");
}
int getFeatureReport(Device* device, unsigned char*, size_t) {
    return fail(device, "feature reports not supported");
}
int getInputReport(Device* device, unsigned char*, size_t) {
    return fail(device, "input reports by request not supported");
}
int getIndexedString(Device* device, int, wchar_t*, size_t) {
    return fail(device, "string descriptors not supported");
}

// The pointer refers to stored text, so it lasts until that text is changed or the device is
// closed.
const wchar_t* error(Device* device) {
    if (device) return device->lastError.empty() ? L"Success" : device->lastError.c_str();
    return globalError.empty() ? L"Success" : globalError.c_str();
}

bool releaseInfo(int platformHandle, uint16_t* vendorId, uint16_t* productId,
                 uint16_t* releaseNumber) {
    return emu::Bus::instance().releaseInfo(platformHandle, vendorId, productId, releaseNumber);
}

// The strict comparison leaves room for a terminating null. "9-1.1" has 5 characters, so limit 6
// returns it and limit 5 returns an empty string, not a cut-off path.
std::string portPath(int platformHandle, const char*, size_t limit) {
    std::string path = emu::Bus::instance().portPath(platformHandle);
    return path.size() < limit ? path : std::string();
}

std::string portPathOf(const char* path, size_t limit) {
    std::string port = path ? emu::Bus::instance().portPathOf(path) : std::string();
    return port.size() < limit ? port : std::string();
}

// error must not be null, as it is written unchecked when the path is missing.
int lockNode(const char* path, int* error, std::optional<platform::ClaimHolder>* holder) {
    if (!path) {
        *error = EINVAL;
        return -1;
    }
    return emu::Bus::instance().lockNode(path, error, holder);
}

void unlockNode(int lock) {
    emu::Bus::instance().unlockNode(lock);
}

}  // namespace hidbackend
