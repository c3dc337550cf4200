// The hidraw nodes' side of the umockdev attachment: the handlers that answer
// a node's ioctls, reads and writes on umockdev's thread, and the input
// reports queued for it.
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <thread>
#include <utility>

#include "emulator/emu_scheduler.h"
#include "emulator/umockdev_node.h"

namespace emu {

using namespace umockdev_detail;

namespace {

constexpr auto kFullSpeedSlot = std::chrono::milliseconds(1);

}  // namespace

namespace umockdev_detail {

// Vendor-defined collection with one 64-byte input and one 64-byte output
// report, no report IDs: what the updater's devices declare.
std::vector<uint8_t> reportDescriptor(uint16_t usagePage, uint16_t usage) {
    std::vector<uint8_t> d = {0x06, uint8_t(usagePage & 0xFF), uint8_t(usagePage >> 8)};
    if (usage > 0xFF)
        d.insert(d.end(), {0x0A, uint8_t(usage & 0xFF), uint8_t(usage >> 8)});
    else
        d.insert(d.end(), {0x09, uint8_t(usage)});
    static constexpr uint8_t kBody[] = {
        0xA1, 0x01,        // Collection (Application)
        0x09, 0x01,        //   Usage
        0x15, 0x00,        //   Logical Minimum (0)
        0x26, 0xFF, 0x00,  //   Logical Maximum (255)
        0x75, 0x08,        //   Report Size (8)
        0x95, 0x40,        //   Report Count (64)
        0x81, 0x02,        //   Input (Data,Var,Abs)
        0x09, 0x02,        //   Usage
        0x95, 0x40,        //   Report Count (64)
        0x91, 0x02,        //   Output (Data,Var,Abs)
        0xC0,              // End Collection
    };
    d.insert(d.end(), std::begin(kBody), std::end(kBody));
    return d;
}

std::string format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    char buffer[512];
    std::vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    return buffer;
}

std::string hidPhys(const InterfaceSpec& spec) {
    const size_t dash = spec.portPath.find('-');
    const std::string port =
        dash == std::string::npos ? spec.portPath : spec.portPath.substr(dash + 1);
    return "usb-zorvik-emu-" + port + format("/input%d", spec.interfaceNumber);
}

}  // namespace umockdev_detail

namespace {

struct HandlerData {
    NodePtr node;
};

void freeHandlerData(gpointer data, GClosure*) {
    delete static_cast<HandlerData*>(data);
}

// Copies value into the client's buffer behind the ioctl argument.
bool answerIoctl(UMockdevIoctlClient* client, const void* value, size_t size) {
    UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
    GError* error = nullptr;
    UMockdevIoctlData* target = umockdev_ioctl_data_resolve(arg, 0, size, &error);
    if (target == nullptr) {
        if (error) g_error_free(error);
        return false;
    }
    std::memcpy(target->data, value, size);
    umockdev_ioctl_data_unref(target);
    return true;
}

gboolean onIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer data) {
    auto& node = *static_cast<HandlerData*>(data)->node;
    const unsigned long request = umockdev_ioctl_client_get_request(client);
    {
        std::lock_guard<std::mutex> lock(node.mutex);
        if (!node.present) {
            umockdev_ioctl_client_complete(client, -1, ENODEV);
            return TRUE;
        }
    }
    if (_IOC_TYPE(request) != 'H') {
        umockdev_ioctl_client_complete(client, -1, ENOTTY);
        return TRUE;
    }
    const size_t size = _IOC_SIZE(request);
    switch (_IOC_NR(request)) {
        case _IOC_NR(HIDIOCGRDESCSIZE): {
            int length = static_cast<int>(node.descriptor.size());
            bool ok = answerIoctl(client, &length, sizeof length);
            umockdev_ioctl_client_complete(client, ok ? 0 : -1, ok ? 0 : EFAULT);
            return TRUE;
        }
        case _IOC_NR(HIDIOCGRDESC): {
            // The caller says how much it wants in the size field.
            UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
            GError* error = nullptr;
            UMockdevIoctlData* desc =
                umockdev_ioctl_data_resolve(arg, 0, sizeof(hidraw_report_descriptor), &error);
            if (desc == nullptr) {
                if (error) g_error_free(error);
                umockdev_ioctl_client_complete(client, -1, EFAULT);
                return TRUE;
            }
            auto* out = reinterpret_cast<hidraw_report_descriptor*>(desc->data);
            if (out->size > HID_MAX_DESCRIPTOR_SIZE) {
                umockdev_ioctl_data_unref(desc);
                umockdev_ioctl_client_complete(client, -1, EINVAL);
                return TRUE;
            }
            size_t n = std::min<size_t>(out->size, node.descriptor.size());
            std::memcpy(out->value, node.descriptor.data(), n);
            umockdev_ioctl_data_unref(desc);
            umockdev_ioctl_client_complete(client, 0, 0);
            return TRUE;
        }
        case _IOC_NR(HIDIOCGRAWINFO): {
            hidraw_devinfo info{};
            info.bustype = 3;  // BUS_USB
            info.vendor = static_cast<__s16>(node.spec.vendorId);
            info.product = static_cast<__s16>(node.spec.productId);
            bool ok = answerIoctl(client, &info, sizeof info);
            umockdev_ioctl_client_complete(client, ok ? 0 : -1, ok ? 0 : EFAULT);
            return TRUE;
        }
        case 0x04:    // HIDIOCGRAWNAME(len)
        case 0x05: {  // HIDIOCGRAWPHYS(len)
            std::string text = _IOC_NR(request) == 0x04
                                   ? (node.spec.noDescription ? "" : node.spec.name)
                                   : hidPhys(node.spec);
            std::vector<char> out(size, '\0');
            size_t n = std::min(size, text.size() + 1);
            if (n > 0) std::memcpy(out.data(), text.c_str(), n);
            bool ok = size == 0 || answerIoctl(client, out.data(), size);
            umockdev_ioctl_client_complete(client, ok ? long(n) : -1, ok ? 0 : EFAULT);
            return TRUE;
        }
        case 0x06:  // feature, input and output report transfers: not
        case 0x07:  // supported by these devices, which stall them
        case 0x0A:
        case 0x0B:
        case 0x0C:
            umockdev_ioctl_client_complete(client, -1, EPIPE);
            return TRUE;
        default:
            umockdev_ioctl_client_complete(client, -1, EINVAL);
            return TRUE;
    }
}

gboolean onRead(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer data) {
    auto& node = *static_cast<HandlerData*>(data)->node;
    std::vector<uint8_t> report;
    {
        std::lock_guard<std::mutex> lock(node.mutex);
        if (!node.present) {
            umockdev_ioctl_client_complete(client, -1, EIO);
            return TRUE;
        }
        // Nothing queued: EAGAIN even on a blocking descriptor. Callers poll
        // first, as hidapi does, and the FIFO makes poll wait for a report.
        if (node.ready.empty()) {
            umockdev_ioctl_client_complete(client, -1, EAGAIN);
            return TRUE;
        }
        report = std::move(node.ready.front());
        node.ready.pop_front();
        char byte;
        [[maybe_unused]] ssize_t n = ::read(node.fifoFd, &byte, 1);
    }
    UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
    size_t n = std::min(report.size(), static_cast<size_t>(arg->data_len));
    umockdev_ioctl_data_update(arg, 0, report.data(), static_cast<gint>(n));
    umockdev_ioctl_client_complete(client, static_cast<long>(n), 0);
    return TRUE;
}

// The replies a paced write's own frame brings, gathered while umockdev's
// thread hands the frame to the device (see onWrite).
struct WriteReplies {
    const UmockdevAttachment::Node* node;
    std::vector<std::pair<Clock::time_point, std::vector<uint8_t>>> due;
};
thread_local WriteReplies* tWriteReplies = nullptr;

class GatherReplies {
public:
    explicit GatherReplies(WriteReplies& replies) { tWriteReplies = &replies; }
    ~GatherReplies() { tWriteReplies = nullptr; }
    GatherReplies(const GatherReplies&) = delete;
    GatherReplies& operator=(const GatherReplies&) = delete;
};

gboolean onWrite(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer data) {
    auto node = static_cast<HandlerData*>(data)->node;
    UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
    const long length = arg->data_len;
    Clock::time_point slot{};
    {
        std::lock_guard<std::mutex> lock(node->mutex);
        if (!node->present) {
            umockdev_ioctl_client_complete(client, -1, ENODEV);
            return TRUE;
        }
        if (node->spec.fullSpeedPacing) {
            // One output report per 1 ms slot: a write waits for the slot
            // after the previous one's.
            slot = std::max(Clock::now(), node->nextSlot);
            node->nextSlot = slot + kFullSpeedSlot;
        }
    }
    if (!node->spec.fullSpeedPacing) {
        node->deliverOutput(arg->data, static_cast<size_t>(length));
        umockdev_ioctl_client_complete(client, length, 0);
        return TRUE;
    }
    // Paced: the write waits for its slot here, and its frame's replies (due
    // a slot later) are queued by this thread before the write returns. With
    // a timer on another thread, the reply would wait for that thread to be
    // scheduled, which a loaded machine may put off for longer than the
    // host polls (over 100 ms was seen); a real device's reply waits for no
    // process. This blocks umockdev's thread for a slot or two per write.
    std::this_thread::sleep_until(slot);
    {
        std::lock_guard<std::mutex> lock(node->mutex);
        if (!node->present) {
            umockdev_ioctl_client_complete(client, -1, ENODEV);
            return TRUE;
        }
    }
    WriteReplies replies{node.get(), {}};
    {
        GatherReplies gather(replies);
        node->deliverOutput(arg->data, static_cast<size_t>(length));
    }
    // All gathered replies have the same delay: their order is their due order.
    for (auto& [due, report] : replies.due) {
        std::this_thread::sleep_until(due);
        node->deliverInput(std::move(report));
    }
    umockdev_ioctl_client_complete(client, length, 0);
    return TRUE;
}

}  // namespace

namespace umockdev_detail {

void connectHandlers(const NodePtr& node) {
    node->ioctl = umockdev_ioctl_base_new();
    g_signal_connect_data(node->ioctl, "handle-ioctl", G_CALLBACK(onIoctl), new HandlerData{node},
                          freeHandlerData, GConnectFlags{});
    g_signal_connect_data(node->ioctl, "handle-read", G_CALLBACK(onRead), new HandlerData{node},
                          freeHandlerData, GConnectFlags{});
    g_signal_connect_data(node->ioctl, "handle-write", G_CALLBACK(onWrite), new HandlerData{node},
                          freeHandlerData, GConnectFlags{});
}

}  // namespace umockdev_detail

void UmockdevAttachment::pushInput(const std::string& path, const uint8_t* data, size_t length,
                                   unsigned delayMs) {
    NodePtr node;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = nodes_.find(path);
        if (it == nodes_.end()) return;
        node = it->second;
    }
    std::vector<uint8_t> report(data, data + length);
    // A reply to the paced write being delivered on this thread: the write
    // queues it itself when it is due (see onWrite).
    if (tWriteReplies && tWriteReplies->node == node.get() && delayMs > 0 &&
        std::chrono::milliseconds(delayMs) <= kFullSpeedSlot) {
        tWriteReplies->due.emplace_back(Clock::now() + std::chrono::milliseconds(delayMs),
                                        std::move(report));
        return;
    }
    if (delayMs == 0) {
        node->deliverInput(std::move(report));
        return;
    }
    std::weak_ptr<Node> weak = node;
    scheduler_->post(std::chrono::milliseconds(delayMs),
                     [weak, report = std::move(report)]() mutable {
                         if (auto target = weak.lock()) target->deliverInput(std::move(report));
                     });
}

size_t UmockdevAttachment::readableReports(const std::string& path) const {
    NodePtr node;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = nodes_.find(path);
        if (it == nodes_.end()) return 0;
        node = it->second;
    }
    std::lock_guard<std::mutex> lock(node->mutex);
    return node->ready.size();
}

}  // namespace emu
