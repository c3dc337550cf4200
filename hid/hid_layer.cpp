// The HID access layer: hidapi 0.10.1's interface and the updater's own
// extensions, over the link-time backend seam (hid_backend.h).
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "hid/bounded_writer.h"
#include "hid/hid_api.h"
#include "hid/hid_backend.h"
#include "hid/hid_internal.h"

struct hid_device_ {
    hidbackend::Device* backend = nullptr;
    int platformHandle = -1;
    std::atomic<bool> nonblocking{false};
    std::shared_ptr<hidlayer::BoundedWriter> writer;
    std::wstring error;  // the last failure's text, owned here so hid_error never races
};

namespace {

// One-time initialisation: the two workers enumerate at the same moment.
std::mutex& initLock() {
    static std::mutex m;
    return m;
}
std::atomic<bool> initialised{false};

bool ensureInit() {
    return hid_init() == 0;
}

// Every device this layer handed out. hid_close may also receive a device of
// the system library itself (see hid_close), which must not be taken for ours.
struct Registry {
    std::mutex lock;
    std::unordered_set<const hid_device*> devices;
};
Registry& registry() {
    static Registry r;
    return r;
}

thread_local int lastOpenError = 0;

// Keeps the platform's text up to its first carriage return.
void setError(hid_device* dev, const wchar_t* text) {
    if (!text) text = L"Unknown error";
    const wchar_t* cr = std::wcschr(text, L'\r');
    dev->error.assign(text, cr ? static_cast<size_t>(cr - text) : std::wcslen(text));
}

void recordBackendError(hid_device* dev) {
    setError(dev, hidbackend::error(dev->backend));
}

// A write that timed out may still be running in the backend on its own
// thread; nothing else may enter the backend for that device until it ends.
bool writeStillRunning(hid_device* dev) {
    if (dev->writer && dev->writer->busy()) {
        setError(dev, L"An earlier write has not completed");
        return true;
    }
    return false;
}

// One backend call for dev: refused while a timed-out write still runs, and
// a failure leaves the backend's text as the device's error.
template <typename Call>
int callBackend(hid_device* dev, Call call) {
    if (writeStillRunning(dev)) return -1;
    const int result = call(dev->backend);
    if (result < 0) recordBackendError(dev);
    return result;
}

void freeEntry(hid_device_info* d) {
    std::free(d->path);
    std::free(d->serial_number);
    std::free(d->manufacturer_string);
    std::free(d->product_string);
    std::free(d);
}

// The entry matching shared by hid_open, hid_open2, hid_open_with_ret and
// hid_enum_count.
struct Criteria {
    unsigned short vendorId;
    unsigned short productId;
    const wchar_t* serial;
    const char* substring;
    const char* substring2;
};

bool qualifies(const hid_device_info* e, const Criteria& c) {
    // Exact identifiers here, although the enumeration takes 0 as any.
    if (e->vendor_id != c.vendorId || e->product_id != c.productId) return false;
    if (c.serial) return e->serial_number && std::wcscmp(e->serial_number, c.serial) == 0;
    if (c.substring && !(e->path && std::strstr(e->path, c.substring))) return false;
    if (c.substring2 && !(e->path && std::strstr(e->path, c.substring2))) return false;
    return true;
}

// Opens the first qualifying entry only; a failed open is not followed by a
// try of the next one. onOpened sees the entry before the list is freed.
template <typename OnOpened>
hid_device* openFirstMatch(const Criteria& c, OnOpened onOpened) {
    hid_device_info* list = hid_enumerate(c.vendorId, c.productId);
    hid_device* device = nullptr;
    for (hid_device_info* e = list; e; e = e->next) {
        if (!qualifies(e, c)) continue;
        if (e->path) {
            device = hid_open_path(e->path);
            if (device) onOpened(*e);
        }
        break;
    }
    hid_free_enumeration(list);
    return device;
}

}  // namespace

extern "C" {

int HID_API_EXPORT hid_init(void) {
    if (initialised.load(std::memory_order_acquire)) return 0;
    std::lock_guard g(initLock());
    if (initialised.load(std::memory_order_relaxed)) return 0;
    int result = hidbackend::init();
    if (result == 0) initialised.store(true, std::memory_order_release);
    return result;
}

int HID_API_EXPORT hid_exit(void) {
    std::lock_guard g(initLock());
    if (!initialised.load(std::memory_order_relaxed)) return 0;
    initialised.store(false, std::memory_order_release);
    return hidbackend::exit();
}

struct hid_device_info HID_API_EXPORT* hid_enumerate(unsigned short vendor_id,
                                                     unsigned short product_id) {
    if (!ensureInit()) return nullptr;
    try {
        std::vector<hidbackend::Entry> entries = hidbackend::enumerate(vendor_id, product_id);
        std::unordered_set<std::string> seen;
        hid_device_info* head = nullptr;
        hid_device_info** tail = &head;
        for (const hidbackend::Entry& entry : entries) {
            // A node may come once per top-level usage; the first one stands.
            if (!seen.insert(entry.path).second) continue;
            auto* node = static_cast<hid_device_info*>(std::calloc(1, sizeof(hid_device_info)));
            char* path = node ? strdup(entry.path.c_str()) : nullptr;
            if (!path) {
                std::free(node);
                hid_free_enumeration(head);
                return nullptr;
            }
            node->path = path;
            node->vendor_id = entry.vendorId;
            node->product_id = entry.productId;
            node->release_number = entry.releaseNumber;
            node->usage_page = entry.usagePage;
            node->usage = entry.usage;
            node->interface_number = entry.interfaceNumber;
            *tail = node;
            tail = &node->next;
        }
        return head;
    } catch (...) {
        return nullptr;
    }
}

// Also frees lists of the system library (its hid_close passes its own
// through the global symbol scope): same leading layout, same allocator.
void HID_API_EXPORT hid_free_enumeration(struct hid_device_info* devs) {
    while (devs) {
        hid_device_info* next = devs->next;
        freeEntry(devs);
        devs = next;
    }
}

hid_device HID_API_EXPORT* hid_open(unsigned short vendor_id, unsigned short product_id,
                                    const wchar_t* serial_number, const char* path_substring) {
    return openFirstMatch({vendor_id, product_id, serial_number, path_substring, nullptr},
                          [](const hid_device_info&) {});
}

hid_device HID_API_EXPORT* hid_open2(unsigned short vendor_id, unsigned short product_id,
                                     const wchar_t* serial_number, const char* path_substring,
                                     const char* path_substring2) {
    return openFirstMatch({vendor_id, product_id, serial_number, path_substring, path_substring2},
                          [](const hid_device_info&) {});
}

hid_device HID_API_EXPORT* hid_open_with_ret(unsigned short vendor_id, unsigned short product_id,
                                             const wchar_t* serial_number,
                                             const char* path_substring,
                                             unsigned short* release_number_out, char* path_out) {
    // Outputs are written only on success; path_out's size is the caller's duty.
    return openFirstMatch({vendor_id, product_id, serial_number, path_substring, nullptr},
                          [&](const hid_device_info& e) {
                              *release_number_out = e.release_number;
                              std::strcpy(path_out, e.path);
                          });
}

int HID_API_EXPORT hid_enum_count(unsigned short vendor_id, unsigned short product_id,
                                  const wchar_t* serial_number, const char* path_substring) {
    const Criteria c{vendor_id, product_id, serial_number, path_substring, nullptr};
    hid_device_info* list = hid_enumerate(vendor_id, product_id);
    int count = 0;
    for (hid_device_info* e = list; e; e = e->next) {
        if (qualifies(e, c)) ++count;
    }
    hid_free_enumeration(list);
    return count;
}

hid_device HID_API_EXPORT* hid_open_path(const char* path) {
    if (!path) {
        lastOpenError = EINVAL;
        return nullptr;
    }
    if (!ensureInit()) {
        lastOpenError = ENODEV;
        return nullptr;
    }
    int handle = -1;
    int error = 0;
    hidbackend::Device* backend = hidbackend::open(path, &handle, &error);
    if (!backend) {
        lastOpenError = error ? error : EIO;
        return nullptr;
    }
    hid_device* dev = new (std::nothrow) hid_device_;
    if (!dev) {
        hidbackend::close(backend);
        lastOpenError = ENOMEM;
        return nullptr;
    }
    dev->backend = backend;
    dev->platformHandle = handle;
    try {
        Registry& r = registry();
        std::lock_guard g(r.lock);
        r.devices.insert(dev);
    } catch (...) {
        hidbackend::close(backend);
        delete dev;
        lastOpenError = ENOMEM;
        return nullptr;
    }
    lastOpenError = 0;
    return dev;
}

int HID_API_EXPORT hid_write(hid_device* dev, const unsigned char* data, size_t length) {
    if (!dev) return -1;
    if (!data || length == 0) {
        setError(dev, L"Nothing to write");
        return -1;
    }
    try {
        if (!dev->writer) dev->writer = hidlayer::BoundedWriter::start(dev->backend);
        std::wstring error;
        const int result = dev->writer->write(data, length, error);
        if (result < 0) setError(dev, error.empty() ? nullptr : error.c_str());
        return result;
    } catch (...) {
        setError(dev, L"Write could not be started");
        return -1;
    }
}

int HID_API_EXPORT hid_read_timeout(hid_device* dev, unsigned char* data, size_t length,
                                    int milliseconds) {
    if (!dev || !data) return -1;
    return callBackend(dev, [&](auto* backend) {
        return hidbackend::readTimeout(backend, data, length, milliseconds);
    });
}

int HID_API_EXPORT hid_read(hid_device* dev, unsigned char* data, size_t length) {
    if (!dev) return -1;
    return hid_read_timeout(dev, data, length,
                            dev->nonblocking.load(std::memory_order_relaxed) ? 0 : -1);
}

int HID_API_EXPORT hid_set_nonblocking(hid_device* dev, int nonblock) {
    if (!dev) return -1;
    dev->nonblocking.store(nonblock != 0, std::memory_order_relaxed);
    return 0;
}

int HID_API_EXPORT hid_send_feature_report(hid_device* dev, const unsigned char* data,
                                           size_t length) {
    if (!dev || !data || length == 0) return -1;
    return callBackend(
        dev, [&](auto* backend) { return hidbackend::sendFeatureReport(backend, data, length); });
}

int HID_API_EXPORT hid_get_feature_report(hid_device* dev, unsigned char* data, size_t length) {
    if (!dev || !data || length == 0) return -1;
    return callBackend(
        dev, [&](auto* backend) { return hidbackend::getFeatureReport(backend, data, length); });
}

int HID_API_EXPORT hid_get_input_report(hid_device* dev, unsigned char* data, size_t length) {
    if (!dev || !data || length == 0) return -1;
    return callBackend(
        dev, [&](auto* backend) { return hidbackend::getInputReport(backend, data, length); });
}

void HID_API_EXPORT hid_close(hid_device* dev) {
    if (!dev) return;
    bool ours;
    {
        Registry& r = registry();
        std::lock_guard g(r.lock);
        ours = r.devices.erase(dev) != 0;
    }
    if (!ours) {
        // The system library's hid_open_path closes its own half-opened
        // device through the global symbol scope, which finds this function
        // first when the executable exports it.
        hidbackend::close(reinterpret_cast<hidbackend::Device*>(dev));
        return;
    }
    const bool closeHere = !dev->writer || dev->writer->stop();
    if (closeHere) hidbackend::close(dev->backend);
    delete dev;
}

// The enumeration asks devices for no strings, and the backend offers none.
int HID_API_EXPORT hid_get_manufacturer_string(hid_device* dev, wchar_t*, size_t) {
    if (dev) setError(dev, L"Not supported");
    return -1;
}

int HID_API_EXPORT hid_get_product_string(hid_device* dev, wchar_t*, size_t) {
    if (dev) setError(dev, L"Not supported");
    return -1;
}

int HID_API_EXPORT hid_get_serial_number_string(hid_device* dev, wchar_t*, size_t) {
    if (dev) setError(dev, L"Not supported");
    return -1;
}

int HID_API_EXPORT hid_get_indexed_string(hid_device* dev, int string_index, wchar_t* string,
                                          size_t maxlen) {
    if (!dev || !string || maxlen == 0) return -1;
    return callBackend(dev, [&](auto* backend) {
        return hidbackend::getIndexedString(backend, string_index, string, maxlen);
    });
}

const wchar_t HID_API_EXPORT* hid_error(hid_device* dev) {
    if (!dev) return hidbackend::error(nullptr);
    return dev->error.empty() ? L"Success" : dev->error.c_str();
}

const struct hid_api_version HID_API_EXPORT* hid_version(void) {
    static const hid_api_version version{0, 10, 1};
    return &version;
}

const char HID_API_EXPORT* hid_version_str(void) {
    return "0.10.1";
}

int HID_API_EXPORT hid_get_release_num(int device_handle, unsigned short* vendor_id,
                                       unsigned short* product_id, unsigned short* release_number) {
    if (device_handle == -1) return 0;
    uint16_t vendor = 0;
    uint16_t product = 0;
    uint16_t release = 0;
    // A failing query leaves the outputs as they were and is not reported.
    if (!hidbackend::releaseInfo(device_handle, &vendor, &product, &release)) return 0;
    *vendor_id = vendor;
    *product_id = product;
    *release_number = release;
    // The exported interface returns the product identifier, not a success
    // flag (0 is a product identifier too): a caller that must know whether
    // the device answered starts its outputs at 0 and reads them.
    return product;
}

}  // extern "C"

int hid_last_open_error() {
    return lastOpenError;
}

int hid_platform_handle(hid_device* device) {
    return device ? device->platformHandle : -1;
}

bool hid_port_path(hid_device* device, const char* path, char* out, size_t size) {
    if (size == 0) return false;
    out[0] = '\0';
    if (!device || !path) return false;
    const std::string port = hidbackend::portPath(device->platformHandle, path, size);
    if (port.empty() || port.size() >= size) return false;
    std::memcpy(out, port.c_str(), port.size() + 1);
    return true;
}

bool hid_node_port_path(const char* path, char* out, size_t size) {
    if (size == 0) return false;
    out[0] = '\0';
    if (!path) return false;
    const std::string port = hidbackend::portPathOf(path, size);
    if (port.empty() || port.size() >= size) return false;
    std::memcpy(out, port.c_str(), port.size() + 1);
    return true;
}
