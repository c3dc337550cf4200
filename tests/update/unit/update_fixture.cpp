/*
 * Counts the HID reads and logs the enumerations made during the update tests, and looks up device
 * rows and firmware images for them. The __wrap_ functions receive the program's hid_read and
 * hid_enumerate calls through the linker's wrap option, record them, then forward to the __real_
 * ones. HidCalls reads and resets that record, which is shared by all threads of the process, so a
 * test should reset it before relying on counts.
 */
#include "tests/update/unit/update_fixture.h"

#include "hid/hid_api.h"

namespace update_test {

namespace {

std::atomic<int> readCount{0};
std::mutex enumerationsLock;
std::vector<HidCalls::Enumeration> enumerations;
// This, the hook and its counter are guarded by enumerationsLock, like the log.
std::thread::id hookThread;
std::function<void(size_t)> hook;
size_t hookedEnumerations = 0;

}  // namespace

void HidCalls::reset() {
    readCount = 0;
    std::lock_guard<std::mutex> lock(enumerationsLock);
    enumerations.clear();
    hook = nullptr;
}

// Ties the hook to the calling thread; enumerations by other threads are logged but do not run it.
void HidCalls::onEnumeration(std::function<void(size_t number)> onEach) {
    std::lock_guard<std::mutex> lock(enumerationsLock);
    hookThread = std::this_thread::get_id();
    hook = std::move(onEach);
    hookedEnumerations = 0;
}

int HidCalls::reads() {
    return readCount.load();
}

std::vector<HidCalls::Enumeration> HidCalls::enumerationsBy(std::thread::id thread) {
    std::lock_guard<std::mutex> lock(enumerationsLock);
    std::vector<Enumeration> out;
    for (const auto& e : enumerations)
        if (e.thread == thread) out.push_back(e);
    return out;
}

const SupportedDevice* tableOf(UpdateTarget target, uint8_t* size) {
    *size = target == Mouse ? mouseTableSize : dongleTableSize;
    return target == Mouse ? mouseTable : dongleTable;
}

// Returns a reference into the table to the first row that matches, and throws if there is none.
const SupportedDevice& rowFor(UpdateTarget target, uint8_t dcduFamily, bool inBootloader) {
    uint8_t size = 0;
    const SupportedDevice* table = tableOf(target, &size);
    for (uint8_t i = 0; i < size; ++i)
        if (table[i].dcduFamily == dcduFamily && (table[i].inBootloader != 0) == inBootloader)
            return table[i];
    throw std::logic_error("no such row");
}

std::vector<std::vector<uint8_t>> storeImages(UpdateTarget target, uint8_t dcduFamily) {
    std::vector<std::vector<uint8_t>> images;
    // A nonzero family has one image, family 0 has two, numbered from 1.
    for (int number = 1; number <= (dcduFamily ? 1 : 2); ++number) {
        const update::FirmwareImage image = update::lookupImage(target, dcduFamily, number);
        images.emplace_back(image.data, image.data + image.length);
    }
    return images;
}

}  // namespace update_test

extern "C" {

int __real_hid_read(hid_device* dev, unsigned char* data, size_t length);
hid_device_info* __real_hid_enumerate(unsigned short vendor_id, unsigned short product_id);

int __wrap_hid_read(hid_device* dev, unsigned char* data, size_t length) {
    ++update_test::readCount;
    return __real_hid_read(dev, data, length);
}

hid_device_info* __wrap_hid_enumerate(unsigned short vendor_id, unsigned short product_id) {
    using namespace update_test;
    std::function<void(size_t)> run;
    size_t number = 0;
    {
        std::lock_guard<std::mutex> lock(enumerationsLock);
        enumerations.push_back({std::this_thread::get_id(), vendor_id, product_id});
        if (hook && hookThread == std::this_thread::get_id()) {
            // Copied under the lock, so a concurrent reset cannot destroy the function while it
            // runs.
            run = hook;
            number = ++hookedEnumerations;
        }
    }
    // Runs before the real enumeration, so a device plugged here can already appear in this
    // listing.
    if (run) run(number);  // outside the lock: it may plug devices or wait
    return __real_hid_enumerate(vendor_id, product_id);
}

}  // extern "C"
