// What the umockdev attachment's hidraw node handlers (umockdev_nodes.cpp)
// and its testbed (umockdev_testbed.cpp) share. Private to the attachment.
#pragma once

#include <sys/types.h>
#include <umockdev.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "emulator/umockdev_attachment.h"

namespace emu {

namespace umockdev_detail {

using Clock = std::chrono::steady_clock;

// In-flight calls into device logic, so that the attachment's destructor can
// wait for them; shared with the nodes, which may outlive the attachment.
struct Gate {
    std::mutex mutex;
    std::condition_variable idle;
    int inFlight = 0;
    bool closing = false;
};

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// The interface's HID_PHYS, as the kernel's usb_make_path writes it: bus and
// port, so that two devices of a kind differ in it as real ones do.
std::string hidPhys(const InterfaceSpec& spec);

// Vendor-defined collection with one 64-byte input and one 64-byte output
// report, no report IDs: what the updater's devices declare.
std::vector<uint8_t> reportDescriptor(uint16_t usagePage, uint16_t usage);

}  // namespace umockdev_detail

struct UmockdevAttachment::Node {
    ~Node() {
        if (fifoFd >= 0) ::close(fifoFd);
        if (probeFd >= 0) ::close(probeFd);
    }

    // Calls the device with one output report unless the node or the whole
    // attachment is gone. Not under any lock: the device may call back.
    void deliverOutput(const uint8_t* data, size_t length) {
        std::shared_ptr<InterfaceHandler> target;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (!present) return;
            target = handler;
        }
        if (!target) return;
        {
            std::lock_guard<std::mutex> lock(gate->mutex);
            if (gate->closing) return;
            ++gate->inFlight;
        }
        target->onOutputReport(data, length);
        std::lock_guard<std::mutex> lock(gate->mutex);
        if (--gate->inFlight == 0) gate->idle.notify_all();
    }

    // Queues one input report; one FIFO byte per readable report keeps poll()
    // on the node in step with the queue.
    void deliverInput(std::vector<uint8_t> report) {
        std::lock_guard<std::mutex> lock(mutex);
        if (!present) return;
        ready.push_back(std::move(report));
        if (fifoFd >= 0) {
            const char byte = 1;
            [[maybe_unused]] ssize_t n = ::write(fifoFd, &byte, 1);
        }
    }

    std::shared_ptr<umockdev_detail::Gate> gate;
    std::string devPath;
    std::vector<std::string> sysPaths;  // parent first: usb, interface, hid, hidraw
    InterfaceSpec spec;
    std::vector<uint8_t> descriptor;
    UMockdevIoctlBase* ioctl = nullptr;  // the attachment's reference

    std::mutex mutex;
    std::shared_ptr<InterfaceHandler> handler;
    bool present = true;
    int fifoFd = -1;
    // What the /dev entry opens (the FIFO, or the refused node's file), to
    // find the host's descriptors of the node.
    dev_t entryDevice = 0;
    ino_t entryInode = 0;
    // Our own connection to umockdev's listener for the node, held until
    // umockdev is seen to accept a connection there, and whether it has been
    // (see releaseGoneNodes). Under the attachment's bedMutex_.
    int probeFd = -1;
    bool listening = false;
    std::deque<std::vector<uint8_t>> ready;
    umockdev_detail::Clock::time_point nextSlot{};
};

namespace umockdev_detail {

using NodePtr = std::shared_ptr<UmockdevAttachment::Node>;

// Creates the node's ioctl handler (node->ioctl) and connects the node's
// ioctl, read and write handlers to it.
void connectHandlers(const NodePtr& node);

}  // namespace umockdev_detail

}  // namespace emu
