// The device-change watcher of one worker: follows HID interface arrival and
// removal and keeps the worker's foundDevices current. Runs on the worker's
// thread, one event per pumpOnce.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "platform/device_events.h"

class IAPThread;

class DeviceWatcher {
public:
    DeviceWatcher(IAPThread& worker, std::unique_ptr<platform::DeviceEventSource> source);
    ~DeviceWatcher();
    DeviceWatcher(const DeviceWatcher&) = delete;
    DeviceWatcher& operator=(const DeviceWatcher&) = delete;

    // Dispatches at most one pending event; true when one was dispatched.
    bool dispatchOne();

private:
    IAPThread& worker_;
    std::unique_ptr<platform::DeviceEventSource> source_;
};
