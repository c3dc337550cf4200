// Switching the worker's device into its bootloader, on the UI thread of the
// face that asked (the window's, or the command line's main thread).
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "hid/hid_internal.h"
#include "hid/node_lock.h"
#include "platform/counted_time.h"
#include "platform/timing.h"
#include "update/failure.h"
#include "update/frames.h"
#include "update/procedure.h"
#include "worker/iap_thread.h"

namespace {

// The search runs on the face's UI thread, which answers nothing meanwhile.
// Each attempt enumerates every hidraw node, so a count alone would let a
// bus with many HID devices freeze the window for longer; the time bound is
// what 2000 attempts take when an enumeration is cheap (about 1.1 ms each).
// An attempt counts at most kAttemptCeiling of it, so a stop and continue of
// the process mid-search does not use the time up; a slow enumeration still
// counts in full.
constexpr int kBootloaderSearchAttempts = 2000;
constexpr std::chrono::milliseconds kBootloaderSearchBound{2200};
constexpr std::chrono::milliseconds kAttemptCeiling{250};

// One look for the bootloader on the USB port of the device switched: its
// node's lock, held, once an entry of the identity on that port opens and
// its lock is taken. Other entries are looked at by name only, never opened:
// a bootloader elsewhere (another mouse's) is not ours to write. Without a
// port nothing tells two bootloaders apart: then only a bus with exactly one
// entry of the identity, itself without a port, is taken.
// The handle only proves that it opens; the watcher opens its own.
hid::NodeLock bootloaderOnPort(uint16_t vendorId, uint16_t productId, const std::string& port) {
    std::vector<std::string> paths;
    hid_device_info* entries = hid_enumerate(vendorId, productId);
    for (hid_device_info* entry = entries; entry; entry = entry->next)
        if (entry->vendor_id == vendorId && entry->product_id == productId && entry->path)
            paths.emplace_back(entry->path);
    hid_free_enumeration(entries);
    if (port.empty() && paths.size() != 1) return {};
    for (const std::string& path : paths) {
        char at[kPortPathSize] = {};
        hid_node_port_path(path.c_str(), at, sizeof at);
        if (port != at) continue;
        hid::NodeLock lock = hid::NodeLock::take(path);
        // Another writer has it: that one is switching it (or writing it).
        if (lock.state() == hid::NodeLock::State::HeldElsewhere) return lock;
        if (!lock.held()) continue;
        hid_device* device = hid_open_path(path.c_str());
        if (!device) continue;
        hid_close(device);
        return lock;
    }
    return {};
}

// Under foundDevicesLock: reopens the only record's device and, unless it
// runs its bootloader already, writes the switch frame. The cause when it
// cannot, with its details in `failure`.
std::optional<update::Cause> switchToBootloader(IAPThread& worker, update::Failure& failure,
                                                uint8_t& family, bool& alreadyInBootloader,
                                                char (&port)[kPortPathSize],
                                                const hid::NodeLock& deviceLock) {
    if (worker.foundDevices.size() != 1) {
        failure.count = static_cast<uint32_t>(worker.foundDevices.size());
        return update::Cause::NoSingleDevice;
    }
    FoundDevice& record = *worker.foundDevices.front();
    if (!record.device) return update::Cause::OpenFailed;
    std::memcpy(port, record.portPath, sizeof port);
    // Nothing is written without the node's lock: another program may talk
    // to the device (or the record is of a newer node than the one locked).
    if (!deviceLock.held() || deviceLock.path() != record.path) {
        failure.systemError = deviceLock.state() == hid::NodeLock::State::Failed
                                  ? deviceLock.error()
                                  : std::generic_category().message(EWOULDBLOCK);
        return update::Cause::OpenFailed;
    }

    hid_close(record.device);
    record.device = hid_open_path(record.path);
    if (!record.device) {
        failure.systemError = std::generic_category().message(hid_last_open_error());
        return update::Cause::OpenFailed;
    }
    hid_set_nonblocking(record.device, 1);
    worker.dcduFamily = record.dcduFamily;
    family = record.dcduFamily;

    alreadyInBootloader = record.inBootloader != 0;
    worker.beganInBootloader.store(alreadyInBootloader);
    if (alreadyInBootloader) {
        worker.activeDevice = record.device;
        return std::nullopt;
    }
    const update::Frame frame = update::composeEnterBootloader(family);
    const int written = update::SendFrame(record.device, frame, nullptr, 0);
    if (written < 1) {
        failure.systemError =
            written < 0 ? update::hidErrorText(record.device) : "nothing was written";
        return update::Cause::WriteFailed;
    }
    worker.activeDevice = nullptr;
    return std::nullopt;
}

}  // namespace

hid::NodeLock IAPThread::lockDevice(hid::NodeLock::Tries tries, bool nameHolder) {
    std::string path;
    {
        std::lock_guard<std::mutex> lock(foundDevicesLock);
        if (foundDevices.size() != 1) return {};
        path = foundDevices.front()->path;
    }
    // Outside the list's lock: a refused take is tried again for a while.
    return hid::NodeLock::take(path, tries, nameHolder);
}

bool IAPThread::EnterBootloader() {
    return EnterBootloader(lockDevice());
}

bool IAPThread::EnterBootloader(hid::NodeLock deviceLock, hid::NodeLock* heldElsewhere) {
    setLastFailure(std::nullopt);
    setUpdatedPort("");
    update::Failure failure;
    failure.step = update::Step::BootloaderEntry;
    // Reported outside foundDevicesLock: the sink may take its time.
    const auto fail = [&](update::Cause cause) {
        failure.cause = cause;
        update::reportFailure(*this, failure);
        return false;
    };

    uint8_t family = 0;
    bool alreadyInBootloader = false;
    std::optional<update::Cause> refused;
    char port[kPortPathSize] = {};
    {
        // Held until the switch frame is written: the watcher (worker thread)
        // must not remove and close the record while it is reopened here.
        std::lock_guard<std::mutex> lock(foundDevicesLock);
        refused = switchToBootloader(*this, failure, family, alreadyInBootloader, port, deviceLock);
    }
    // The one port this update writes and expects back; never set again.
    setUpdatedPort(port);
    if (refused) return fail(*refused);
    if (alreadyInBootloader) {
        // The node locked is the bootloader's: the update's hand-over.
        updateLock = std::move(deviceLock);
        queueUpdate();
        return true;
    }
    // The normal node's lock is kept until the bootloader's is taken: its
    // node is gone by then, and a second updater that looked meanwhile was
    // refused instead of switching the device again.

    const SupportedDevice* identity = bootloaderRow(deviceTable, deviceTableSize, family);
    platform::CountedTime searched(kAttemptCeiling);
    for (int attempt = 0; identity && attempt < kBootloaderSearchAttempts; ++attempt) {
        ++failure.count;
        hid::NodeLock found = bootloaderOnPort(identity->vendorId, identity->productId, port);
        if (found.state() == hid::NodeLock::State::HeldElsewhere) {
            if (heldElsewhere) *heldElsewhere = std::move(found);
            return false;
        }
        if (found.held()) {
            // Handed to the worker with the queued update (the queue's lock
            // orders the two), which releases it once the result is posted.
            updateLock = std::move(found);
            queueUpdate();
            return true;
        }
        if (searched.step() >= kBootloaderSearchBound) break;
        platform::sleepOneMs();
    }
    return fail(update::Cause::BootloaderAbsent);
}
