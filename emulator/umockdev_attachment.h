// Emulated interfaces as real hidraw nodes in a umockdev testbed. Each plugged
// interface becomes usb_device + usb_interface + hid device + /dev/hidrawN
// with the sysfs data that hidapi-hidraw and libudev read, and plug/unplug
// emit real add/remove uevents. Only works in a process started under
// umockdev-wrapper (libumockdev-preload); the constructor throws otherwise.
//
// The node's reads, writes and ioctls are served on umockdev's own thread, so
// InterfaceHandler::onOutputReport runs there. Every method but the destructor
// may be called from any thread, including from inside onOutputReport. A paced
// write (fullSpeedPacing) waits for its slot on that thread, and returns only
// once the replies its frame brings within a slot are readable, so that no
// reply depends on another thread of the test being scheduled in time.
//
// What a host sees: reads give one queued report, or EAGAIN, and poll() on the
// node says whether one is queued; after unplug() the node is readable for
// good and reads fail with EIO, writes and ioctls with ENODEV, opens with
// ENOENT. Node names are not reused within one testbed. Input reports are one
// queue per node, shared by every open descriptor of it (a real hidraw node
// copies each report to every reader; the updater has at most one reader per
// node). A gone node's own descriptors (umockdev's listener, the FIFO
// behind poll, a connection that shows when umockdev listens) are given back
// by a later plug() or unplug() or by releaseUnplugged() once umockdev
// listens on the node and no descriptor of the process holds it.
//
// The library also interposes open(), fstat(), fstatfs() and sendmsg() in
// the test binary to work around umockdev 0.17 (see
// umockdev_interposers.cpp). A libudev
// monitor in the process can hold about ten unread hidraw events; the plug or
// unplug that would add one more waits up to 5 s for it to be read, then
// umockdev aborts the process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "emulator/attachment.h"

namespace emu {

class Scheduler;

class UmockdevAttachment : public Attachment {
public:
    // Creates a fresh testbed. Throws std::runtime_error when the process does
    // not run under the umockdev preload: tests must fail, not skip.
    UmockdevAttachment();
    // Unplugs what is still plugged and removes the testbed. Descriptors that
    // the host left open must be closed first (umockdev aborts a client whose
    // testbed went away).
    ~UmockdevAttachment() override;
    UmockdevAttachment(const UmockdevAttachment&) = delete;
    UmockdevAttachment& operator=(const UmockdevAttachment&) = delete;

    // Once the destructor has begun, plug() does nothing and returns "".
    std::string plug(const InterfaceSpec& spec, std::shared_ptr<InterfaceHandler> handler) override;
    void unplug(const std::string& path) override;
    void pushInput(const std::string& path, const uint8_t* data, size_t length,
                   unsigned delayMs = 0) override;

    // The testbed's root directory ($UMOCKDEV_DIR).
    std::string rootDir() const;
    // The sysfs path of a plugged node (/sys/devices/.../hidraw/hidrawN), or
    // empty.
    std::string sysfsPath(const std::string& path) const;
    // Input reports of a node that are readable now (delayed ones excluded).
    size_t readableReports(const std::string& path) const;
    bool isPlugged(const std::string& path) const;
    void releaseUnplugged() override;

    struct Node;  // one plugged interface (implementation detail)

private:
    void removeFromTestbed(const std::shared_ptr<Node>& node);  // under bedMutex_
    // Detaches the handlers of gone nodes that no descriptor of the process
    // holds any more. Under bedMutex_.
    void releaseGoneNodes();

    struct Testbed;
    std::unique_ptr<Testbed> bed_;
    std::unique_ptr<Scheduler> scheduler_;  // delayed input and paced writes
    // Serialises the testbed calls (which may wait for a uevent reader), so
    // that pushInput, which only needs the node table, never waits for them.
    std::mutex bedMutex_;
    unsigned nextIndex_ = 0;  // under bedMutex_
    // Unplugged nodes whose handler is still attached; under bedMutex_.
    std::vector<std::shared_ptr<Node>> gone_;
    mutable std::mutex mutex_;
    std::map<std::string, std::shared_ptr<Node>> nodes_;  // plugged, by /dev path
};

}  // namespace emu
