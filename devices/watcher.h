// The device-change watcher of one worker: follows HID interface arrival and
// removal and keeps the worker's foundDevices current. Runs on the worker's
// thread, one event per pumpOnce.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "devices/device_tables.h"
#include "devices/found_device.h"
#include "platform/device_events.h"
#include "worker/notify.h"

class IAPThread;

// The parts of its worker that a watcher uses; the worker outlives its
// watcher. The list and its lock are the worker's own, which the update
// procedures read.
struct WatchedWorker {
    IAPThread* owner;  // named in each report, which is handed back to it
    uint8_t target;
    const SupportedDevice* deviceTable;
    uint8_t deviceTableSize;
    const NotifyWindow& notifyWindow;
    std::mutex& foundDevicesLock;
    std::list<std::unique_ptr<FoundDevice>>& foundDevices;
};

// What an opened interface says of itself.
struct InterfaceIdentity {
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint16_t firmwareVersion = 0;  // the release number
    int interfaceNumber = -1;
};

// The record of an opened interface that matches `row`; it owns `device`.
// The path must fit the record's buffer (with its NUL).
std::unique_ptr<FoundDevice> foundDeviceFrom(hid_device* device, const SupportedDevice& row,
                                             const InterfaceIdentity& identity,
                                             std::string_view path);

// Shows `found` as the target's present device in the report.
void reportFrom(const FoundDevice& found, DeviceReport& report);

// One HID interface that arrived while the watcher ran, matching or not.
struct TrackedInterface {
    // The watcher's own read/write handle: -1 when closed or never opened.
    int interfaceHandle = -1;
    // Registration for handle events on interfaceHandle; 0 when none.
    intptr_t handleNotification = 0;
    // The device's name from the arrival; part of the record by design,
    // though nothing here reads it.
    std::string description;
    std::string interfacePath;
    // The identity the arrival carried. A removal carries only the path, so
    // this is how a removal is matched to a table row.
    bool hasIdentity = false;
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    int interfaceNumber = -1;
};

class DeviceWatcher {
public:
    // The longest interface path that is matched: 259 characters, a field of
    // 260 with its NUL. A longer one is tracked but never matched; any path
    // that is matched thus fits FoundDevice::path.
    static constexpr size_t kMaxInterfacePath = 259;
    static_assert(kMaxInterfacePath < FoundDevice::kPathSize);
    // The conversion buffer from BlockPool that a path is copied into to be
    // compared with FoundDevice::path.
    static constexpr size_t kPathBufferSize = 4096;

    DeviceWatcher(const WatchedWorker& worker, std::unique_ptr<platform::DeviceEventSource> source);
    ~DeviceWatcher();
    DeviceWatcher(const DeviceWatcher&) = delete;
    DeviceWatcher& operator=(const DeviceWatcher&) = delete;

    // Dispatches at most one pending event; true when one was dispatched.
    bool dispatchOne();
    // What an idle worker waits on: the source's descriptor (-1: poll it),
    // and whether the source already holds events that it no longer shows.
    int readyHandle() const { return source_ ? source_->readyHandle() : -1; }
    bool holdsEvents() const { return source_ && source_->holdsEvents(); }

    // Interface arrival or removal. False only when the arrival's record
    // could not be allocated.
    bool onInterfaceEvent(const platform::DeviceEvent& event);
    // The four handle events. False when the event names no tracked record.
    bool onHandleEvent(const platform::DeviceEvent& event);

    // Oldest first. Worker thread only, so no lock.
    std::list<TrackedInterface> trackedInterfaces;

private:
    bool onArrival(const platform::DeviceEvent& event);
    void onRemoval(const platform::DeviceEvent& event);
    void openTrackedHandle(TrackedInterface& record);
    void releaseTrackedHandle(TrackedInterface& record);

    WatchedWorker worker_;
    std::unique_ptr<platform::DeviceEventSource> source_;
    // The permission box is asked for once per worker run.
    bool accessDeniedPosted_ = false;
};
