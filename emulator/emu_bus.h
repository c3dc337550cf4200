// The in-process emulated HID bus: emulated interfaces with /dev/hidrawN
// paths, their input queues and output handlers, and the arrival and removal
// events that the emulated device-event sources see. The library also defines
// both link-time seams over this bus (hidbackend::* and
// platform::createDeviceEventSource), so tests and the demo run the real HID
// layer and watcher against it.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "emulator/attachment.h"
#include "hid/hid_backend.h"
#include "platform/device_events.h"

namespace emu {

namespace detail {
struct Node;
}
using NodeRef = std::shared_ptr<detail::Node>;

// Receives every arrival and removal from its attachment on, in bus order.
// deliver() runs under the bus lock: it must only enqueue.
class EventSink {
public:
    virtual ~EventSink() = default;
    virtual void deliver(const platform::DeviceEvent& event) = 0;
};

class Bus final : public Attachment {
public:
    // The process-wide bus that the seams use. Never destroyed, so threads that
    // outlive main() cannot touch a dead bus.
    static Bus& instance();

    Bus() = default;
    ~Bus() override;
    Bus(const Bus&) = delete;
    Bus& operator=(const Bus&) = delete;

    // For test boundaries: unplugs every interface (sources see the removals),
    // clears every fault and numbers nodes from /dev/hidraw0 again.
    void reset();

    // Attachment. Nodes are numbered in plug order and never reused until
    // reset(), so a stale path can never reach a newer interface.
    std::string plug(const InterfaceSpec& spec, std::shared_ptr<InterfaceHandler> handler) override;
    void unplug(const std::string& path) override;  // no-op for an absent path
    // Reports to an absent path are dropped. Reports become readable in the
    // order of their readable-after times (ties in push order).
    void pushInput(const std::string& path, const uint8_t* data, size_t length,
                   unsigned delayMs = 0) override;

    // Looking at the bus.
    bool isPresent(const std::string& path) const;
    std::vector<std::string> presentPaths() const;  // plug order
    std::optional<InterfaceSpec> specOf(const std::string& path) const;
    std::string nextPath() const;  // the path the next plug() will get
    // Input reports queued on a present node, ready or not.
    size_t queuedInput(const std::string& path) const;
    // Open handles on a present node: HID devices and watcher handles.
    int openHandles(const std::string& path) const;

    // Node locks (hidbackend::lockNode): each node has one, gone with the node.
    // Makes the node's lock held by another program, named by `holder`
    // (nullopt: one that cannot be named); false when the node is absent or
    // its lock held already.
    bool holdLockElsewhere(const std::string& path, std::optional<platform::ClaimHolder> holder);
    void releaseLockElsewhere(const std::string& path);
    // Whether anybody (this process or the other program) holds the lock.
    bool lockHeld(const std::string& path) const;
    // Locks taken through hidbackend::lockNode, ever.
    unsigned locksTaken() const;

    // Faults. They stay set for the path until changed or reset().
    // Every write to the path waits this long before it is accepted; it ends
    // early with -1 when the node is unplugged. 0 removes the stall and
    // releases the writes waiting in it.
    void stallWrites(const std::string& path, unsigned milliseconds);
    unsigned writesInStall(const std::string& path) const;
    // DeviceEventSource::openInterfaceHandle fails for the path.
    void failInterfaceHandleOpen(const std::string& path, bool fail = true);
    // platform::createDeviceEventSource returns null, as when the system's
    // monitor cannot be had.
    void failEventSources(bool fail = true);
    bool eventSourcesFail() const;
    // The live handle registrations on a present node, oldest first.
    std::vector<intptr_t> handleRegistrations(const std::string& path) const;
    // Delivers one handle event (HandleQueryRemove ... HandleRemoveComplete)
    // for a registration to the source that made it. False when unknown or
    // for an interface event kind.
    bool injectHandleEvent(intptr_t registration, platform::DeviceEventKind kind);

    // ---- The host side, used by the emulated seams. ----
    void attachSink(EventSink* sink);
    // Also drops the sink's registrations and closes its interface handles.
    void detachSink(EventSink* sink);
    std::vector<hidbackend::Entry> enumerate(uint16_t vendorId, uint16_t productId) const;
    // Opens a present node and gives it a new, never reused handle number.
    // owner null: a HID device (fails with EACCES on permissionDenied nodes);
    // else an interface handle of that sink (also fails when armed to).
    NodeRef open(const std::string& path, EventSink* owner, int* handle, int* error);
    void closeHandle(int handle);
    // The node behind an interface handle of the sink, null if none.
    NodeRef interfaceHandleNode(EventSink* owner, int handle) const;
    int write(const NodeRef& node, const uint8_t* data, size_t length);
    int read(const NodeRef& node, uint8_t* data, size_t length, int milliseconds);
    bool releaseInfo(int handle, uint16_t* vendorId, uint16_t* productId,
                     uint16_t* releaseNumber) const;
    // The port path of the node behind a handle, or of a present node; empty
    // if none.
    std::string portPath(int handle) const;
    std::string portPathOf(const std::string& path) const;
    int lockNode(const std::string& path, int* error, std::optional<platform::ClaimHolder>* holder);
    void unlockNode(int lock);
    intptr_t registerHandle(EventSink* owner, int handle, const std::string& path);
    void unregisterHandle(EventSink* owner, intptr_t registration);

private:
    struct Handle {
        NodeRef node;
        EventSink* owner = nullptr;  // null: a HID device
    };
    struct Registration {
        EventSink* owner = nullptr;
        NodeRef node;
        bool removed = false;  // HandleRemoveComplete went out already
    };
    struct PathFaults {
        unsigned stallMs = 0;
        bool failHandleOpen = false;
    };

    NodeRef findPresent(const std::string& path) const;  // under mutex_
    void unplugLocked(NodeRef node);                     // by value: it erases the list's own copy

    mutable std::mutex mutex_;
    std::vector<NodeRef> nodes_;  // present, in plug order
    std::vector<EventSink*> sinks_;
    std::map<int, Handle> handles_;
    std::map<intptr_t, Registration> registrations_;
    std::map<int, NodeRef> locks_;  // lock number -> node
    unsigned locksTaken_ = 0;
    std::map<std::string, PathFaults> faults_;
    bool failEventSources_ = false;
    unsigned nextNumber_ = 0;
    int nextHandle_ = 100;  // process-unique, never reset
    intptr_t nextRegistration_ = 1;
};

}  // namespace emu
