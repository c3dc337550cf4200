// The umockdev attachment's testbed: plugging an interface in as a device
// with its sysfs parents and /dev node, unplugging it, and giving back a gone
// node's handler and descriptors once nothing holds them.
#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <utility>
#include <vector>

#include "emulator/emu_scheduler.h"
#include "emulator/umockdev_node.h"

namespace emu {

using namespace umockdev_detail;

namespace {

// A raw system call: the attachment's own look at a file must not go through
// the preload.
bool rawStat(const char* path, struct stat* out) {
    return syscall(SYS_newfstatat, AT_FDCWD, path, out, 0) == 0;
}

constexpr unsigned kHidrawMajor = 241;

std::string hex(const std::vector<uint8_t>& bytes) {
    std::string out;
    char b[3];
    for (uint8_t v : bytes) {
        std::snprintf(b, sizeof b, "%02X", v);
        out += b;
    }
    return out;
}

// Values written into the record format must stay on one line.
std::string oneLine(std::string value) {
    std::replace(value.begin(), value.end(), '\n', ' ');
    return value;
}

// A connection to the unix socket at path, or -1. It waits in the socket's
// backlog until its listener accepts it.
int connectTo(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return -1;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void putLe16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(uint8_t(value & 0xFF));
    out.push_back(uint8_t(value >> 8));
}

// The USB descriptors as the kernel's binary `descriptors` attribute holds
// them: device, then the configuration with its one HID interface, HID
// descriptor and interrupt IN and OUT endpoints. bcdDevice is the release
// number (fwupd reads the firmware version from here).
std::vector<uint8_t> usbDescriptors(const InterfaceSpec& spec, size_t reportDescriptorLength) {
    std::vector<uint8_t> d = {18, 0x01};  // device
    putLe16(d, 0x0200);                   // bcdUSB
    d.insert(d.end(), {0x00, 0x00, 0x00, 64});
    putLe16(d, spec.vendorId);
    putLe16(d, spec.productId);
    putLe16(d, spec.releaseNumber);
    d.insert(d.end(), {1, uint8_t(spec.noDescription ? 0 : 2), 0, 1});
    const uint16_t total = 9 + 9 + 9 + 7 + 7;
    d.insert(d.end(), {9, 0x02});  // configuration
    putLe16(d, total);
    d.insert(d.end(), {1, 1, 0, 0xA0, 50});
    d.insert(d.end(), {9, 0x04, uint8_t(spec.interfaceNumber), 0, 2, 0x03, 0, 0, 0});
    d.insert(d.end(), {9, 0x21});  // HID
    putLe16(d, 0x0111);
    d.insert(d.end(), {0, 1, 0x22});
    putLe16(d, static_cast<uint16_t>(reportDescriptorLength));
    d.insert(d.end(), {7, 0x05, 0x81, 0x03, 64, 0, 1});  // interrupt IN
    d.insert(d.end(), {7, 0x05, 0x01, 0x03, 64, 0, 1});  // interrupt OUT
    return d;
}

// The emulated USB device of a plug (sysfs path usb) in umockdev's record
// format: what hidapi, libudev and fwupd read of the device above the
// interface.
std::string usbDeviceRecord(const std::string& usb, const InterfaceSpec& spec, unsigned index,
                            size_t reportDescriptorLength) {
    std::string record;
    record += "P: " + usb + "\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\n";
    record += format("A: idVendor=%04x\nA: idProduct=%04x\nA: bcdDevice=%04x\n", spec.vendorId,
                     spec.productId, spec.releaseNumber);
    // Each plug has a sysfs directory of its own; the port it names (busnum
    // and devpath) is the interface's own, the same for one device in every mode.
    const size_t dash = spec.portPath.find('-');
    const std::string busnum = dash == std::string::npos ? "1" : spec.portPath.substr(0, dash);
    record += "A: busnum=" + busnum + "\n";
    if (dash != std::string::npos) record += "A: devpath=" + spec.portPath.substr(dash + 1) + "\n";
    record += format("A: devnum=%u\nA: manufacturer=Zorvik\nA: serial=\n", index + 2);
    if (!spec.noDescription && !spec.product.empty())
        record += "A: product=" + oneLine(spec.product) + "\n";
    // What fwupd reads to find the USB device: its uevent's bus and device
    // numbers, and the binary descriptors.
    record += format("E: BUSNUM=%03lu\nE: DEVNUM=%03u\n", std::stoul(busnum), index + 2);
    record += "H: descriptors=" + hex(usbDescriptors(spec, reportDescriptorLength)) + "\n";
    record += "\n";
    return record;
}

}  // namespace

struct UmockdevAttachment::Testbed {
    ~Testbed() {
        if (bed) g_object_unref(bed);
    }
    UMockdevTestbed* bed = nullptr;
    std::string root;
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
};

UmockdevAttachment::UmockdevAttachment() : bed_(std::make_unique<Testbed>()) {
    // The testbed must exist before the preload is asked about: the answer is
    // cached, and asked too early it is "no".
    bed_->bed = umockdev_testbed_new();
    if (bed_->bed == nullptr) throw std::runtime_error("umockdev: cannot create a testbed");
    if (!umockdev_in_mock_environment())
        throw std::runtime_error(
            "umockdev: this process does not run under umockdev-wrapper "
            "(libumockdev-preload is not loaded); run it through ctest or umockdev-wrapper");
    gchar* root = umockdev_testbed_get_root_dir(bed_->bed);
    bed_->root = root;
    g_free(root);
    scheduler_ = std::make_unique<Scheduler>();
}

UmockdevAttachment::~UmockdevAttachment() {
    std::vector<NodePtr> remaining;
    {
        std::lock_guard<std::mutex> lock(bed_->gate->mutex);
        bed_->gate->closing = true;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& [path, node] : nodes_) remaining.push_back(node);
        nodes_.clear();
    }
    {
        std::lock_guard<std::mutex> lock(bedMutex_);
        for (auto& node : remaining) removeFromTestbed(node);
        // The testbed detaches what is left when it goes.
        for (auto& node : gone_) {
            g_object_unref(node->ioctl);
            node->ioctl = nullptr;
            if (node->probeFd >= 0) ::close(node->probeFd);
            node->probeFd = -1;
        }
        gone_.clear();
    }
    // A device call may be running on umockdev's thread; let it finish
    // before its attachment goes.
    {
        std::unique_lock<std::mutex> lock(bed_->gate->mutex);
        bed_->gate->idle.wait(lock, [&] { return bed_->gate->inFlight == 0; });
    }
    scheduler_.reset();
    bed_.reset();
}

std::string UmockdevAttachment::plug(const InterfaceSpec& spec,
                                     std::shared_ptr<InterfaceHandler> handler) {
    {
        std::lock_guard<std::mutex> lock(bed_->gate->mutex);
        if (bed_->gate->closing) return {};
    }
    std::lock_guard<std::mutex> bedLock(bedMutex_);
    const unsigned index = nextIndex_++;
    auto node = std::make_shared<Node>();
    node->gate = bed_->gate;
    node->spec = spec;
    node->handler = std::move(handler);
    node->descriptor = reportDescriptor(spec.usagePage, spec.usage);
    node->devPath = format("/dev/hidraw%u", index);

    const std::string usb = format("/devices/zorvik-emu/usb1/1-%u", index + 1);
    const std::string intf = usb + format("/1-%u:1.%d", index + 1, spec.interfaceNumber);
    const std::string hidName =
        format("0003:%04X:%04X.%04X", spec.vendorId, spec.productId, index + 1);
    const std::string hid = intf + "/" + hidName;
    const std::string hidraw = hid + format("/hidraw/hidraw%u", index);
    node->sysPaths = {"/sys" + usb, "/sys" + intf, "/sys" + hid, "/sys" + hidraw};

    // Parents first; the node itself only once its handlers are in place.
    std::string parents = usbDeviceRecord(usb, spec, index, node->descriptor.size());
    parents += "P: " + intf + "\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_interface\n";
    parents += format("A: bInterfaceNumber=%02x\nA: bInterfaceClass=03\n\n", spec.interfaceNumber);
    // hidapi skips a hid device without HID_NAME or HID_UNIQ, so both stay,
    // empty if need be.
    parents += "P: " + hid + "\nE: SUBSYSTEM=hid\n";
    parents += format("E: HID_ID=0003:%08X:%08X\n", spec.vendorId, spec.productId);
    parents += "E: HID_NAME=" + (spec.noDescription ? std::string() : oneLine(spec.name)) + "\n";
    parents += "E: HID_UNIQ=\n";
    parents += "E: HID_PHYS=" + hidPhys(spec) + "\n";
    parents += "H: report_descriptor=" + hex(node->descriptor) + "\n\n";

    GError* error = nullptr;
    if (!umockdev_testbed_add_from_string(bed_->bed, parents.c_str(), &error)) {
        std::string message = error ? error->message : "unknown error";
        if (error) g_error_free(error);
        throw std::runtime_error("umockdev: cannot add device: " + message);
    }

    // The /dev node: a FIFO that holds one byte per readable report, so that
    // poll() sees what read() would give. A refused node points at a sysctl
    // file instead: opening those for writing fails with EACCES even for
    // root, which ignores the mode bits of any ordinary file.
    const std::string devDir = bed_->root + "/dev";
    ::mkdir(devDir.c_str(), 0755);
    const std::string fifo = bed_->root + node->devPath;
    if (spec.permissionDenied) {
        if (::symlink("/proc/sys/kernel/osrelease", fifo.c_str()) != 0)
            throw std::runtime_error("umockdev: cannot create " + fifo);
    } else {
        if (::mkfifo(fifo.c_str(), 0660) != 0)
            throw std::runtime_error("umockdev: cannot create " + fifo);
        node->fifoFd = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (node->fifoFd < 0) throw std::runtime_error("umockdev: cannot open " + fifo);
    }
    for (const auto& report : spec.pendingInput) node->deliverInput(report);
    struct stat entry {};
    if (!rawStat(fifo.c_str(), &entry)) throw std::runtime_error("umockdev: cannot stat " + fifo);
    node->entryDevice = entry.st_dev;
    node->entryInode = entry.st_ino;

    // Handlers before the node's add event: a client that opens the node
    // earlier gets umockdev's default handler, where every ioctl fails.
    connectHandlers(node);
    if (!umockdev_testbed_attach_ioctl(bed_->bed, node->devPath.c_str(), node->ioctl, &error)) {
        std::string message = error ? error->message : "unknown error";
        if (error) g_error_free(error);
        throw std::runtime_error("umockdev: cannot attach " + node->devPath + ": " + message);
    }
    // umockdev starts to accept on the node's socket later, on its own
    // thread, and only a listener that has started can be detached for good
    // (see releaseGoneNodes); this connection shows when it has.
    node->probeFd = connectTo(bed_->root + "/ioctl" + node->devPath);

    std::string raw = "P: " + hidraw + "\nE: SUBSYSTEM=hidraw\n";
    raw += format("E: DEVNAME=%s\nE: MAJOR=%u\nE: MINOR=%u\n", node->devPath.c_str(), kHidrawMajor,
                  index);
    raw += format("A: dev=%u:%u\n", kHidrawMajor, index);
    raw += "L: device=../../../" + hidName + "\n\n";
    if (!umockdev_testbed_add_from_string(bed_->bed, raw.c_str(), &error)) {
        std::string message = error ? error->message : "unknown error";
        if (error) g_error_free(error);
        throw std::runtime_error("umockdev: cannot add node: " + message);
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        nodes_.emplace(node->devPath, node);
    }
    releaseGoneNodes();
    return node->devPath;
}

void UmockdevAttachment::unplug(const std::string& path) {
    NodePtr node;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = nodes_.find(path);
        if (it == nodes_.end()) return;
        node = it->second;
        nodes_.erase(it);
    }
    std::lock_guard<std::mutex> bedLock(bedMutex_);
    // Before the removal: a node is never released by the call that removes it.
    releaseGoneNodes();
    removeFromTestbed(node);
}

void UmockdevAttachment::removeFromTestbed(const NodePtr& gone) {
    Node& node = *gone;
    std::shared_ptr<InterfaceHandler> handler;
    {
        std::lock_guard<std::mutex> lock(node.mutex);
        node.present = false;
        handler = std::move(node.handler);
        node.ready.clear();
        // Keep the node readable for good: every read now fails with EIO, as
        // on a hidraw node whose device has gone.
        if (node.fifoFd >= 0) {
            const char byte = 1;
            [[maybe_unused]] ssize_t n = ::write(node.fifoFd, &byte, 1);
        }
    }
    // Children first, each while its sysfs directory still exists.
    for (auto it = node.sysPaths.rbegin(); it != node.sysPaths.rend(); ++it)
        umockdev_testbed_uevent(bed_->bed, it->c_str(), "remove");
    // The handler stays attached for now: detaching cancels umockdev's
    // listener, and a connection that it has not fully taken over by then
    // (an open made just before the unplug) is dropped, after which the next
    // read or write on it aborts the process. Attached, it answers the gone
    // node's descriptors with errors; nothing new can open the node, whose
    // /dev entry is removed with the device. A later plug() or unplug()
    // detaches it once umockdev listens there and the host holds no
    // descriptor of the node (releaseGoneNodes).
    for (auto it = node.sysPaths.rbegin(); it != node.sysPaths.rend(); ++it)
        umockdev_testbed_remove_device(bed_->bed, it->c_str());
    // The node's own /dev entry, in case the testbed left it (the refused
    // node's symlink).
    ::unlink((bed_->root + node.devPath).c_str());
    if (node.ioctl) gone_.push_back(gone);
}

void UmockdevAttachment::releaseUnplugged() {
    std::lock_guard<std::mutex> bedLock(bedMutex_);
    releaseGoneNodes();
}

void UmockdevAttachment::releaseGoneNodes() {
    if (gone_.empty()) return;
    // What every descriptor of the process refers to. Opens of a gone node
    // can only have begun before its /dev entry went, in an earlier call of
    // the attachment: by now each has its descriptor, or has failed.
    struct Held {
        int fd;
        dev_t device;
        ino_t inode;
    };
    std::vector<Held> held;
    // Local names of the process's unix sockets: a node's listener and the
    // connections umockdev has accepted on it share the node's socket path.
    std::vector<std::string> socketNames;
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir) return;  // cannot tell: they stay attached
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        const int fd = std::atoi(entry->d_name);
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        struct stat target {};
        if (rawStat(link.c_str(), &target)) held.push_back({fd, target.st_dev, target.st_ino});
        sockaddr_un name{};
        socklen_t length = sizeof name;
        if (S_ISSOCK(target.st_mode) &&
            getsockname(fd, reinterpret_cast<sockaddr*>(&name), &length) == 0 &&
            name.sun_family == AF_UNIX && name.sun_path[0] != '\0')
            socketNames.emplace_back(name.sun_path);
    }
    ::closedir(dir);
    for (auto it = gone_.begin(); it != gone_.end();) {
        Node& node = **it;
        // More than the listener itself under the node's socket name: a
        // connection that umockdev has accepted and not finished with.
        const std::string socketPath = bed_->root + "/ioctl" + node.devPath;
        const bool connected = std::count(socketNames.begin(), socketNames.end(), socketPath) > 1;
        // umockdev 0.17 looks up the cancellation of a node's listener only
        // when its accept loop starts on umockdev's thread, and a detach
        // removes it: a node detached before then (that thread busy with a
        // device call) keeps its listener open for good. An accepted
        // connection shows that the loop runs and holds its cancellation.
        if (connected) node.listening = true;
        if (node.listening && node.probeFd >= 0) {
            ::close(node.probeFd);
            node.probeFd = -1;
        }
        // A host descriptor of the node, a connection umockdev has not
        // finished with, or a listener that has not started.
        const bool inUse = !node.listening || connected ||
                           std::any_of(held.begin(), held.end(), [&](const Held& h) {
                               return h.fd != node.fifoFd && h.device == node.entryDevice &&
                                      h.inode == node.entryInode;
                           });
        if (inUse) {
            ++it;
            continue;
        }
        GError* error = nullptr;
        if (!umockdev_testbed_detach_ioctl(bed_->bed, node.devPath.c_str(), &error) && error)
            g_error_free(error);
        g_object_unref(node.ioctl);
        node.ioctl = nullptr;
        {
            std::lock_guard<std::mutex> lock(node.mutex);
            if (node.fifoFd >= 0) ::close(node.fifoFd);
            node.fifoFd = -1;
        }
        it = gone_.erase(it);
    }
}

std::string UmockdevAttachment::rootDir() const {
    return bed_->root;
}

std::string UmockdevAttachment::sysfsPath(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = nodes_.find(path);
    return it == nodes_.end() ? std::string() : it->second->sysPaths.back();
}

bool UmockdevAttachment::isPlugged(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return nodes_.count(path) != 0;
}

}  // namespace emu

extern "C" {

// Under umockdev-wrapper the preload comes before the ASan runtime, which
// ASan refuses by default. The test environment says otherwise, but test
// discovery runs the binary without it; so the binary says so itself.
// Options in ASAN_OPTIONS still win. Unused in builds without ASan.
__attribute__((visibility("default"), used)) const char* __asan_default_options() {
    return "verify_asan_link_order=0";
}

}  // extern "C"
