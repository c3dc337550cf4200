// The product's HID backend: the system hidapi (hidraw backend).
//
// The executable exports hid_* names of its own, 21 of which the system
// library also defines (with a different hid_open). The library is therefore
// loaded with dlopen and its functions taken from its handle: linking it
// would make every call by name bind to the executable's versions. Only
// functions that call no other hid_* function of the library are used, so
// its internal calls through the global scope can reach ours only from
// hid_enumerate/hid_open_path (hid_init: compatible), hid_open_path
// (hid_close of its own half-opened device: the layer hands unknown devices
// back here) and hid_close (hid_free_enumeration: same layout and allocator).
// RTLD_DEEPBIND would avoid that but the sanitizer runtimes reject it.
//
// hidapi 0.13.1's hid_open_path uses its device after freeing it when the
// node does not answer HIDIOCGRDESCSIZE (a non-hidraw path, or a device
// unplugged during the open). Where its hid_close reaches us, the close is
// deferred until hid_open_path has returned; elsewhere (executables that do
// not export the names) the node is probed before the library sees it.
#include <dlfcn.h>
#include <fcntl.h>
#include <hidapi.h>
#include <libudev.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>

#include "hid/hid_backend.h"
#include "platform/udev_strings.h"

namespace hidbackend {

namespace {

// Pointer types from the system header; the functions themselves are never
// named directly (that would bind to the executable's exports).
struct Library {
    void* handle = nullptr;
    decltype(&::hid_init) init = nullptr;
    decltype(&::hid_exit) exit = nullptr;
    decltype(&::hid_enumerate) enumerate = nullptr;
    decltype(&::hid_free_enumeration) freeEnumeration = nullptr;
    decltype(&::hid_open_path) openPath = nullptr;
    decltype(&::hid_close) close = nullptr;
    decltype(&::hid_write) write = nullptr;
    decltype(&::hid_read_timeout) readTimeout = nullptr;
    decltype(&::hid_send_feature_report) sendFeatureReport = nullptr;
    decltype(&::hid_get_feature_report) getFeatureReport = nullptr;
    decltype(&::hid_get_input_report) getInputReport = nullptr;
    decltype(&::hid_get_indexed_string) getIndexedString = nullptr;
    decltype(&::hid_error) error = nullptr;
};

Library lib;
std::once_flag loadOnce;
bool loaded = false;

// The library keeps its last global error in one unguarded string that
// hid_init, hid_enumerate and hid_open_path free and replace; two workers
// enumerating at once would free it twice. Those calls are serialised here.
// Recursive: hid_enumerate calls hid_init, which may come back to init().
std::recursive_mutex& globalLock() {
    static std::recursive_mutex m;
    return m;
}

template <typename T>
bool resolve(T& fn, const char* name) {
    fn = reinterpret_cast<T>(dlsym(lib.handle, name));
    return fn != nullptr;
}

void load() {
    // The library stays loaded for the life of the process: devices and
    // lists that it made may outlive any hid_exit.
    lib.handle = dlopen("libhidapi-hidraw.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!lib.handle) return;
    bool ok = resolve(lib.init, "hid_init") && resolve(lib.exit, "hid_exit") &&
              resolve(lib.enumerate, "hid_enumerate") &&
              resolve(lib.freeEnumeration, "hid_free_enumeration") &&
              resolve(lib.openPath, "hid_open_path") && resolve(lib.close, "hid_close") &&
              resolve(lib.write, "hid_write") && resolve(lib.readTimeout, "hid_read_timeout") &&
              resolve(lib.sendFeatureReport, "hid_send_feature_report") &&
              resolve(lib.getFeatureReport, "hid_get_feature_report") &&
              resolve(lib.getInputReport, "hid_get_input_report") &&
              resolve(lib.getIndexedString, "hid_get_indexed_string") &&
              resolve(lib.error, "hid_error");
    if (!ok) {
        dlclose(lib.handle);
        lib = Library{};
        return;
    }
    loaded = true;
}

bool available() {
    std::call_once(loadOnce, load);
    return loaded;
}

::hid_device* toLibrary(Device* device) {
    return reinterpret_cast<::hid_device*>(device);
}

// Set while the library's hid_open_path runs on this thread: a close that it
// makes of its own device waits here until it has returned.
thread_local bool insideLibraryOpen = false;
thread_local ::hid_device* closedDuringOpen = nullptr;

// Whether the library's own call to hid_close lands in this executable's
// export (the layer), which routes it to close() below.
bool libraryClosesThroughLayer() {
    static const bool yes =
        dlsym(RTLD_DEFAULT, "hid_close") == reinterpret_cast<void*>(&::hid_close);
    return yes;
}

// 0 when the node opens and answers HIDIOCGRDESCSIZE, else the errno.
int probeNode(const char* path) {
    int fd = ::open(path, O_RDWR | O_CLOEXEC);
    if (fd < 0) return errno;
    int size = 0;
    int result = ioctl(fd, HIDIOCGRDESCSIZE, &size) < 0 ? errno : 0;
    ::close(fd);
    return result;
}

bool sameFile(const struct stat& a, const struct stat& b) {
    if (a.st_dev == b.st_dev && a.st_ino == b.st_ino) return true;
    return S_ISCHR(a.st_mode) && S_ISCHR(b.st_mode) && a.st_rdev == b.st_rdev;
}

// hidapi gives no accessor for the descriptor. Its hidraw device object has
// begun with it in every release so far; it is used only when it is an open
// descriptor of the very node that was opened.
int descriptorOf(::hid_device* device, const char* path) {
    int fd = -1;
    std::memcpy(&fd, device, sizeof fd);
    if (fd < 0 || fcntl(fd, F_GETFD) == -1) return -1;
    struct stat opened {};
    struct stat named {};
    if (fstat(fd, &opened) != 0 || stat(path, &named) != 0) return -1;
    return sameFile(opened, named) ? fd : -1;
}

int openError(const char* path, int savedErrno) {
    if (savedErrno == EACCES || savedErrno == EPERM) return EACCES;
    // The library formats an error text after the failed open, which may
    // have replaced errno; ask the file system again.
    if (access(path, R_OK | W_OK) != 0 && (errno == EACCES || errno == EPERM)) return EACCES;
    return savedErrno != 0 ? savedErrno : EIO;
}

struct UdevUnref {
    void operator()(udev* u) const { udev_unref(u); }
};
struct UdevDeviceUnref {
    void operator()(udev_device* d) const { udev_device_unref(d); }
};

}  // namespace

int init() {
    if (!available()) return -1;
    std::lock_guard g(globalLock());
    return lib.init();
}

int exit() {
    if (!available()) return 0;
    std::lock_guard g(globalLock());
    return lib.exit();
}

std::vector<Entry> enumerate(uint16_t vendorId, uint16_t productId) {
    std::vector<Entry> entries;
    if (!available()) return entries;
    std::lock_guard g(globalLock());
    hid_device_info* list = lib.enumerate(vendorId, productId);
    try {
        // hidapi 0.13 lists a node once per top-level usage; keep the first.
        std::unordered_set<std::string> seen;
        for (hid_device_info* e = list; e; e = e->next) {
            if (!e->path || !seen.insert(e->path).second) continue;
            Entry entry;
            entry.path = e->path;
            entry.vendorId = e->vendor_id;
            entry.productId = e->product_id;
            entry.releaseNumber = e->release_number;
            entry.usagePage = e->usage_page;
            entry.usage = e->usage;
            entry.interfaceNumber = e->interface_number;
            entries.push_back(std::move(entry));
        }
    } catch (...) {
        entries.clear();
    }
    lib.freeEnumeration(list);
    return entries;
}

Device* open(const char* path, int* platformHandle, int* error) {
    *platformHandle = -1;
    if (!available()) {
        *error = ENODEV;
        return nullptr;
    }
    if (!libraryClosesThroughLayer()) {
        int probed = probeNode(path);
        if (probed != 0) {
            *error = openError(path, probed);
            return nullptr;
        }
    }
    ::hid_device* device;
    int savedErrno;
    {
        std::lock_guard g(globalLock());
        errno = 0;
        insideLibraryOpen = true;
        device = lib.openPath(path);
        savedErrno = errno;
        insideLibraryOpen = false;
        if (closedDuringOpen) {
            lib.close(closedDuringOpen);
            closedDuringOpen = nullptr;
        }
    }
    if (!device) {
        *error = openError(path, savedErrno);
        return nullptr;
    }
    *error = 0;
    *platformHandle = descriptorOf(device, path);
    return reinterpret_cast<Device*>(device);
}

void close(Device* device) {
    if (!device || !available()) return;
    if (insideLibraryOpen) {
        closedDuringOpen = toLibrary(device);  // the library still writes to it
        return;
    }
    lib.close(toLibrary(device));
}

int write(Device* device, const unsigned char* data, size_t length) {
    return lib.write(toLibrary(device), data, length);
}

int readTimeout(Device* device, unsigned char* data, size_t length, int milliseconds) {
    return lib.readTimeout(toLibrary(device), data, length, milliseconds);
}

int sendFeatureReport(Device* device, const unsigned char* data, size_t length) {
    return lib.sendFeatureReport(toLibrary(device), data, length);
}

int getFeatureReport(Device* device, unsigned char* data, size_t length) {
    return lib.getFeatureReport(toLibrary(device), data, length);
}

int getInputReport(Device* device, unsigned char* data, size_t length) {
    return lib.getInputReport(toLibrary(device), data, length);
}

int getIndexedString(Device* device, int index, wchar_t* string, size_t maxlen) {
    return lib.getIndexedString(toLibrary(device), index, string, maxlen);
}

const wchar_t* error(Device* device) {
    if (device) return lib.error(toLibrary(device));
    if (!available()) return L"The system hidapi-hidraw library could not be loaded";
    // The global text may be replaced by another thread at any time: hand
    // out this thread's copy.
    thread_local std::wstring copy;
    std::lock_guard g(globalLock());
    const wchar_t* text = lib.error(nullptr);
    copy = text ? text : L"";
    return copy.c_str();
}

namespace {

// The udev record of the node behind an open descriptor, with its context.
struct NodeRecord {
    std::unique_ptr<udev, UdevUnref> context;
    std::unique_ptr<udev_device, UdevDeviceUnref> node;
};

std::optional<NodeRecord> nodeRecord(int platformHandle) {
    struct stat st {};
    if (platformHandle < 0 || fstat(platformHandle, &st) != 0 || !S_ISCHR(st.st_mode))
        return std::nullopt;
    NodeRecord record;
    record.context.reset(udev_new());
    if (!record.context) return std::nullopt;
    // The /sys/dev/char link resolved by hand rather than through
    // udev_device_new_from_devnum, whose path walk umockdev cannot follow.
    char link[64];
    std::snprintf(link, sizeof link, "/sys/dev/char/%u:%u", major(st.st_rdev), minor(st.st_rdev));
    std::unique_ptr<char, decltype(&std::free)> syspath(realpath(link, nullptr), &std::free);
    if (!syspath) return std::nullopt;
    record.node.reset(udev_device_new_from_syspath(record.context.get(), syspath.get()));
    if (!record.node) return std::nullopt;
    return record;
}

}  // namespace

std::string portPath(int platformHandle, const char* path, size_t limit) {
    std::optional<NodeRecord> record;
    if (platformHandle >= 0) record = nodeRecord(platformHandle);
    if (!record && path) {
        // Not a character device (an emulated node): the node's name in the
        // hidraw class leads to the same record.
        const char* slash = std::strrchr(path, '/');
        const char* name = slash ? slash + 1 : path;
        NodeRecord byName;
        byName.context.reset(udev_new());
        if (byName.context && *name)
            byName.node.reset(
                udev_device_new_from_subsystem_sysname(byName.context.get(), "hidraw", name));
        if (byName.node) record = std::move(byName);
    }
    if (!record) return {};
    udev_device* usb =
        udev_device_get_parent_with_subsystem_devtype(record->node.get(), "usb", "usb_device");
    if (!usb) return {};
    return platform::parseUsbPortPath(udev_device_get_sysattr_value(usb, "busnum"),
                                      udev_device_get_sysattr_value(usb, "devpath"), limit)
        .value_or(std::string());
}

std::string portPathOf(const char* path, size_t limit) {
    return portPath(-1, path, limit);
}

// A descriptor of its own, apart from hidapi's: flock is per open file
// description, and this one lives exactly as long as the lock.
int lockNode(const char* path, int* error, std::optional<platform::ClaimHolder>* holder) {
    return platform::lockNodeFile(path, error, holder);
}

void unlockNode(int lock) {
    if (lock >= 0) ::close(lock);
}

bool releaseInfo(int platformHandle, uint16_t* vendorId, uint16_t* productId,
                 uint16_t* releaseNumber) {
    const std::optional<NodeRecord> record = nodeRecord(platformHandle);
    if (!record) return false;
    udev_device* const node = record->node.get();
    // Parents belong to the node; they are not unreferenced separately.
    udev_device* usb = udev_device_get_parent_with_subsystem_devtype(node, "usb", "usb_device");
    if (usb) {
        auto identity = platform::parseUsbIdentity(udev_device_get_sysattr_value(usb, "idVendor"),
                                                   udev_device_get_sysattr_value(usb, "idProduct"),
                                                   udev_device_get_sysattr_value(usb, "bcdDevice"));
        if (!identity) return false;
        *vendorId = identity->vendorId;
        *productId = identity->productId;
        *releaseNumber = identity->releaseNumber;
        return true;
    }
    // Not on USB (Bluetooth, I2C): the HID identity has no release number.
    udev_device* hid = udev_device_get_parent_with_subsystem_devtype(node, "hid", nullptr);
    auto id = platform::parseHidId(hid ? udev_device_get_property_value(hid, "HID_ID") : nullptr);
    if (!id) return false;
    *vendorId = id->vendorId;
    *productId = id->productId;
    *releaseNumber = 0;
    return true;
}

}  // namespace hidbackend
