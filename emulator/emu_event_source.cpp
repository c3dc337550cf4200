// The device-event seam over the in-process bus: each source is a sink of the
// process-wide bus and queues what it sees until the worker drains it. Its
// wake-up is signalled exactly while the queue holds events, as a socket
// polls readable while it holds data.
#include <deque>
#include <mutex>

#include "emulator/emu_bus.h"
#include "platform/device_events.h"
#include "platform/wake.h"

namespace emu {
namespace {

class BusEventSource final : public platform::DeviceEventSource, public EventSink {
public:
    explicit BusEventSource(Bus& bus) : bus_(bus) { bus_.attachSink(this); }
    ~BusEventSource() override { bus_.detachSink(this); }
    BusEventSource(const BusEventSource&) = delete;
    BusEventSource& operator=(const BusEventSource&) = delete;

    void deliver(const platform::DeviceEvent& event) override {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back(event);
        ready_.signal();
    }

    std::optional<platform::DeviceEvent> next() override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (events_.empty()) return std::nullopt;
        platform::DeviceEvent event = std::move(events_.front());
        events_.pop_front();
        if (events_.empty()) ready_.clear();
        return event;
    }

    int readyHandle() const override { return ready_.fd(); }
    bool holdsEvents() const override { return false; }

    int openInterfaceHandle(const std::string& path) override {
        int handle = -1;
        int error = 0;
        return bus_.open(path, this, &handle, &error) ? handle : -1;
    }

    void closeInterfaceHandle(int handle) override {
        if (bus_.interfaceHandleNode(this, handle)) bus_.closeHandle(handle);
    }

    intptr_t registerHandle(int handle, const std::string& path) override {
        return bus_.registerHandle(this, handle, path);
    }

    void unregisterHandle(intptr_t registration) override {
        bus_.unregisterHandle(this, registration);
    }

private:
    Bus& bus_;
    std::mutex mutex_;
    std::deque<platform::DeviceEvent> events_;
    platform::WakeEvent ready_;
};

}  // namespace
}  // namespace emu

namespace platform {

std::unique_ptr<DeviceEventSource> createDeviceEventSource() {
    emu::Bus& bus = emu::Bus::instance();
    if (bus.eventSourcesFail()) return nullptr;
    return std::make_unique<emu::BusEventSource>(bus);
}

}  // namespace platform
