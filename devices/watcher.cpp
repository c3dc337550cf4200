#include "devices/watcher.h"

#include <cerrno>
#include <cstring>
#include <new>

#include "devices/block_pool.h"
#include "hid/hid_internal.h"

using platform::DeviceEvent;
using platform::DeviceEventKind;

namespace {

// First row of the table that the identity matches, or null.
const SupportedDevice* firstMatchingRow(const WatchedWorker& worker, uint16_t vendorId,
                                        uint16_t productId, int interfaceNumber) {
    for (uint8_t i = 0; i < worker.deviceTableSize; ++i)
        if (matchesRow(worker.deviceTable[i], vendorId, productId, interfaceNumber))
            return &worker.deviceTable[i];
    return nullptr;
}

// Copies a path NUL-terminated into a pooled buffer. False when it does not
// fit. Device paths are compared byte for byte: Linux paths are case
// sensitive, and hidapi and udev give them in the same form.
bool copyPath(const PooledBlock& buffer, const std::string& path) {
    if (!buffer || path.size() >= buffer.size()) return false;
    std::memcpy(buffer.data(), path.c_str(), path.size() + 1);
    return true;
}

std::unique_ptr<DeviceReport> newReport(const WatchedWorker& worker) {
    auto report = std::make_unique<DeviceReport>();
    report->worker = worker.owner;
    report->target = worker.target;
    return report;
}

}  // namespace

std::unique_ptr<FoundDevice> foundDeviceFrom(hid_device* device, const SupportedDevice& row,
                                             const InterfaceIdentity& identity,
                                             std::string_view path) {
    auto found = std::make_unique<FoundDevice>();
    found->device = device;
    found->firmwareVersion = identity.firmwareVersion;
    found->dcduFamily = row.dcduFamily;
    found->vendorId = identity.vendorId;
    found->productId = identity.productId;
    found->inBootloader = row.inBootloader;
    found->interfaceNumber = identity.interfaceNumber;
    std::memcpy(found->path, path.data(), path.size());
    found->path[path.size()] = '\0';
    hid_port_path(device, found->path, found->portPath, sizeof found->portPath);
    return found;
}

void reportFrom(const FoundDevice& found, DeviceReport& report) {
    report.present = 1;
    report.firmwareVersion = found.firmwareVersion;
    report.dcduFamily = found.dcduFamily;
    report.inBootloader = found.inBootloader != 0 ? 1 : 0;
    std::memcpy(report.portPath, found.portPath, sizeof report.portPath);
}

DeviceWatcher::DeviceWatcher(const WatchedWorker& worker,
                             std::unique_ptr<platform::DeviceEventSource> source)
    : worker_(worker), source_(std::move(source)) {}

DeviceWatcher::~DeviceWatcher() {
    for (auto& record : trackedInterfaces) releaseTrackedHandle(record);
}

bool DeviceWatcher::dispatchOne() {
    if (!source_) return false;
    std::optional<DeviceEvent> event = source_->next();
    if (!event) return false;
    switch (event->kind) {
        case DeviceEventKind::InterfaceArrival:
        case DeviceEventKind::InterfaceRemoval:
            onInterfaceEvent(*event);
            break;
        case DeviceEventKind::HandleQueryRemove:
        case DeviceEventKind::HandleQueryRemoveFailed:
        case DeviceEventKind::HandleRemovePending:
        case DeviceEventKind::HandleRemoveComplete:
            onHandleEvent(*event);
            break;
    }
    return true;
}

bool DeviceWatcher::onInterfaceEvent(const DeviceEvent& event) {
    if (event.kind == DeviceEventKind::InterfaceArrival) return onArrival(event);
    if (event.kind == DeviceEventKind::InterfaceRemoval) onRemoval(event);
    return true;
}

bool DeviceWatcher::onArrival(const DeviceEvent& event) {
    try {
        trackedInterfaces.emplace_back();
    } catch (const std::bad_alloc&) {
        return false;  // the whole arrival is dropped
    }
    TrackedInterface& record = trackedInterfaces.back();

    if (event.description) {
        record.description = *event.description;
    } else {
        // The box is the dialog's to show; a worker thread opens no window.
        worker_.notifyWindow.post(WM_DESCRIPTION_FAILED, worker_.target, 0);
    }

    record.interfacePath = event.path;
    if (event.path.size() > kMaxInterfacePath) return true;  // tracked, never matched

    record.hasIdentity = event.hasIdentity;
    record.vendorId = event.vendorId;
    record.productId = event.productId;
    record.interfaceNumber = event.interfaceNumber;

    const SupportedDevice* row =
        event.hasIdentity
            ? firstMatchingRow(worker_, event.vendorId, event.productId, event.interfaceNumber)
            : nullptr;
    if (row) {
        PooledBlock path(kPathBufferSize);
        if (copyPath(path, event.path)) {
            bool listed = false;
            {
                std::lock_guard<std::mutex> lock(worker_.foundDevicesLock);
                for (const auto& found : worker_.foundDevices)
                    if (std::strcmp(found->path, path.data()) == 0) {
                        listed = true;
                        break;
                    }
            }
            // Opened without the lock: only this thread adds records, so none
            // with this path can appear meanwhile.
            hid_device* device = listed ? nullptr : hid_open_path(path.data());
            if (device) {
                hid_set_nonblocking(device, 1);
                auto report = newReport(worker_);

                unsigned short vendorId = 0, productId = 0, release = 0;
                InterfaceIdentity identity{.vendorId = event.vendorId,
                                           .productId = event.productId,
                                           .firmwareVersion = event.releaseNumber,
                                           .interfaceNumber = event.interfaceNumber};
                // udev read the same descriptor when the node appeared; the
                // open device's own answer comes first when it gives one.
                if (hid_get_release_num(hid_platform_handle(device), &vendorId, &productId,
                                        &release) != 0 &&
                    vendorId != 0) {
                    identity.vendorId = vendorId;
                    identity.productId = productId;
                    identity.firmwareVersion = release;
                }
                auto found = foundDeviceFrom(device, *row, identity, event.path);
                reportFrom(*found, *report);
                {
                    std::lock_guard<std::mutex> lock(worker_.foundDevicesLock);
                    worker_.foundDevices.push_back(std::move(found));
                }
                postDeviceReport(worker_.notifyWindow, std::move(report));
            } else if (!listed && hid_last_open_error() == EACCES && !accessDeniedPosted_) {
                accessDeniedPosted_ = true;
                worker_.notifyWindow.post(WM_ACCESS_DENIED, worker_.target, 0);
            }
        }
    }

    openTrackedHandle(record);
    return true;
}

void DeviceWatcher::onRemoval(const DeviceEvent& event) {
    // The event names only the path; the identity comes from the listed
    // record of that path, else from the newest arrival of that path.
    const TrackedInterface* tracked = nullptr;
    for (auto it = trackedInterfaces.rbegin(); it != trackedInterfaces.rend(); ++it)
        if (it->interfacePath == event.path && it->hasIdentity) {
            tracked = &*it;
            break;
        }

    PooledBlock path(kPathBufferSize);
    const bool comparable = copyPath(path, event.path);

    auto report = newReport(worker_);
    bool matched = false;
    {
        std::lock_guard<std::mutex> lock(worker_.foundDevicesLock);
        auto& list = worker_.foundDevices;
        auto listed = list.end();
        if (comparable)
            for (auto it = list.begin(); it != list.end(); ++it)
                if (std::strcmp((*it)->path, path.data()) == 0) {
                    listed = it;
                    break;
                }

        if (listed != list.end())
            matched = firstMatchingRow(worker_, (*listed)->vendorId, (*listed)->productId,
                                       (*listed)->interfaceNumber) != nullptr;
        else if (tracked)
            matched = firstMatchingRow(worker_, tracked->vendorId, tracked->productId,
                                       tracked->interfaceNumber) != nullptr;

        if (matched) {
            if (listed != list.end()) list.erase(listed);  // closes its device
            if (!list.empty()) {
                reportFrom(*list.front(), *report);
            }
        }
    }
    if (matched) postDeviceReport(worker_.notifyWindow, std::move(report));

    // Records that no handle event will ever name go with their node: hidraw
    // node names are reused, and a stale record would lend its identity to
    // the next device at that path.
    for (auto it = trackedInterfaces.begin(); it != trackedInterfaces.end();) {
        if (it->interfacePath == event.path && it->handleNotification == 0) {
            releaseTrackedHandle(*it);
            it = trackedInterfaces.erase(it);
        } else {
            ++it;
        }
    }
}

bool DeviceWatcher::onHandleEvent(const DeviceEvent& event) {
    if (event.registration == 0) return false;
    auto it = trackedInterfaces.begin();
    while (it != trackedInterfaces.end() && it->handleNotification != event.registration) ++it;
    if (it == trackedInterfaces.end()) return false;
    TrackedInterface& record = *it;

    switch (event.kind) {
        case DeviceEventKind::HandleQueryRemove:
            // Let go of the node; the registration stays for the outcome.
            if (record.interfaceHandle >= 0) {
                source_->closeInterfaceHandle(record.interfaceHandle);
                record.interfaceHandle = -1;
            }
            break;
        case DeviceEventKind::HandleQueryRemoveFailed:
            // The device stays: take it up again, or forget it.
            releaseTrackedHandle(record);
            openTrackedHandle(record);
            if (record.interfaceHandle < 0) trackedInterfaces.erase(it);
            break;
        case DeviceEventKind::HandleRemovePending:
            // The handle was given up at query-remove. One still open would
            // be lost with the record, so it is closed here.
            releaseTrackedHandle(record);
            trackedInterfaces.erase(it);
            break;
        case DeviceEventKind::HandleRemoveComplete:
            releaseTrackedHandle(record);
            trackedInterfaces.erase(it);
            break;
        default:
            break;
    }
    return true;
}

void DeviceWatcher::openTrackedHandle(TrackedInterface& record) {
    if (!source_) return;
    // Failure is harmless (a node outside the udev rule): no handle, no events.
    record.interfaceHandle = source_->openInterfaceHandle(record.interfacePath);
    if (record.interfaceHandle >= 0)
        record.handleNotification =
            source_->registerHandle(record.interfaceHandle, record.interfacePath);
}

void DeviceWatcher::releaseTrackedHandle(TrackedInterface& record) {
    if (!source_) return;
    if (record.handleNotification != 0) {
        source_->unregisterHandle(record.handleNotification);
        record.handleNotification = 0;
    }
    if (record.interfaceHandle >= 0) {
        source_->closeInterfaceHandle(record.interfaceHandle);
        record.interfaceHandle = -1;
    }
}
