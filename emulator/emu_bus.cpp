/*
 * Keeps the emulated interfaces and moves reports between the host side and their handlers, with
 * all state under one mutex. A write passes the node's stall and pacing, then calls the handler
 * with the mutex released; the handler can answer through pushInput(), whose timed reports read()
 * waits for. plug() and unplug() change the list of present nodes and deliver the matching events
 * in the same locked step. Nodes are shared, so whoever still holds an unplugged one learns of the
 * loss from its present flag.
 */
#include "emulator/emu_bus.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>

namespace emu {

using Clock = std::chrono::steady_clock;

namespace detail {

// One input report waiting in a node's queue; read() does not hand it out before readyAt.
struct QueuedReport {
    std::vector<uint8_t> data;
    Clock::time_point readyAt;
};

// One plugged interface, guarded by the mutex of the bus. Handles, registrations, locks and
// callers share ownership, so a node can outlive its place in the bus's list. Once cleared,
// present stays false: plugging again makes a new node with its own queue, pacing and lock state.
struct Node {
    InterfaceSpec spec;
    std::string path;
    std::shared_ptr<InterfaceHandler> handler;
    bool present = true;
    std::deque<QueuedReport> input;  // ordered by readyAt, ties in push order
    // Wakes readers and stalled writers: input, unplug, stall released.
    std::condition_variable changed;
    // Full-speed pacing: the 1 ms frame grid (anchored at the first paced
    // write) and the earliest frame still free.
    Clock::time_point slotGrid{};
    // Reserved by a paced write before it sleeps, so that two writers do not get the same frame.
    Clock::time_point nextSlot{};
    unsigned writesInStall = 0;
    uint64_t stallEpoch = 0;  // bumped when a stall is changed
    // Its lock: a lock number of this process, or the other program's.
    int lockedBy = -1;
    bool lockedElsewhere = false;
    // Empty while lockedElsewhere is set means a holder that cannot be named.
    std::optional<platform::ClaimHolder> elsewhere;
};

}  // namespace detail

namespace {

// Absolute monotonic sleep: steady_clock is CLOCK_MONOTONIC on Linux.
void sleepUntil(Clock::time_point when) {
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(when.time_since_epoch()).count();
    timespec at{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    // The error is the return value, not errno. As the target is absolute, sleeping again after a
    // signal adds no delay.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
}

// Picks the text for an arrival event: the name, else the product, else none. noDescription wins
// even when both are filled in.
std::optional<std::string> descriptionOf(const InterfaceSpec& spec) {
    if (spec.noDescription) return std::nullopt;
    if (!spec.name.empty()) return spec.name;
    if (!spec.product.empty()) return spec.product;
    return std::nullopt;
}

}  // namespace

Bus& Bus::instance() {
    static Bus* bus = new Bus;  // deliberately never destroyed
    return *bus;
}

Bus::~Bus() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& node : nodes_) {
        node->present = false;
        node->changed.notify_all();
    }
}

// Unplugging from the front sends the removals in plug order. Node numbering may restart only once
// the list is empty, or two present nodes could share a path. Handle, lock and registration
// numbers run on, so one kept from before the reset does not name something newer.
void Bus::reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    while (!nodes_.empty()) unplugLocked(nodes_.front());
    faults_.clear();
    failEventSources_ = false;
    nextNumber_ = 0;
}

// Lists the node and announces it under one lock, so a thread acting on the arrival finds the
// interface unless it has been unplugged since. Reports in pendingInput are readable at once, in
// the order given.
std::string Bus::plug(const InterfaceSpec& spec, std::shared_ptr<InterfaceHandler> handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto node = std::make_shared<detail::Node>();
    node->spec = spec;
    node->path = "/dev/hidraw" + std::to_string(nextNumber_++);
    node->handler = std::move(handler);
    for (const auto& report : spec.pendingInput)
        node->input.push_back(detail::QueuedReport{report, Clock::now()});
    nodes_.push_back(node);

    platform::DeviceEvent event;
    event.kind = platform::DeviceEventKind::InterfaceArrival;
    event.path = node->path;
    event.hasIdentity = true;
    event.vendorId = spec.vendorId;
    event.productId = spec.productId;
    event.releaseNumber = spec.releaseNumber;
    event.interfaceNumber = spec.interfaceNumber;
    event.description = descriptionOf(spec);
    for (EventSink* sink : sinks_) sink->deliver(event);
    return node->path;
}

void Bus::unplug(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (NodeRef node = findPresent(path)) unplugLocked(node);
}

// Takes the node off the bus; the caller holds mutex_. Clearing present before the notify makes
// waiting readers and stalled writers return -1 once they get the mutex. Handles, registrations
// and lock numbers that refer to the node stay until they are released themselves.
void Bus::unplugLocked(NodeRef node) {
    node->present = false;
    node->input.clear();
    node->handler.reset();  // a write already past its checks keeps its own copy
    node->changed.notify_all();
    nodes_.erase(std::remove(nodes_.begin(), nodes_.end(), node), nodes_.end());

    platform::DeviceEvent removal;
    removal.kind = platform::DeviceEventKind::InterfaceRemoval;
    removal.path = node->path;
    for (EventSink* sink : sinks_) sink->deliver(removal);
    // The watcher's handles on the node learn of it too, after the removal.
    for (auto& [id, reg] : registrations_) {
        if (reg.node != node || reg.removed) continue;
        reg.removed = true;
        platform::DeviceEvent complete;
        complete.kind = platform::DeviceEventKind::HandleRemoveComplete;
        complete.path = node->path;
        complete.registration = id;
        reg.owner->deliver(complete);
    }
}

void Bus::pushInput(const std::string& path, const uint8_t* data, size_t length, unsigned delayMs) {
    std::lock_guard<std::mutex> lock(mutex_);
    NodeRef node = findPresent(path);
    if (!node) return;
    detail::QueuedReport report{std::vector<uint8_t>(data, data + length),
                                Clock::now() + std::chrono::milliseconds(delayMs)};
    // Finds the place behind every report that is due no later. With reports due at 5 and 10 ms, a
    // new one due at 10 goes last and one due at 7 goes between them, so read() need only look at
    // the front.
    auto at = std::upper_bound(
        node->input.begin(), node->input.end(), report.readyAt,
        [](Clock::time_point t, const detail::QueuedReport& r) { return t < r.readyAt; });
    node->input.insert(at, std::move(report));
    // The new report may be due sooner than the time a reader is sleeping towards, so readers must
    // work out their wake-up time again.
    node->changed.notify_all();
}

// Searches present nodes only: an unplugged one is not found even while handles still refer to it.
NodeRef Bus::findPresent(const std::string& path) const {
    for (const auto& node : nodes_)
        if (node->path == path) return node;
    return nullptr;
}

bool Bus::isPresent(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return findPresent(path) != nullptr;
}

std::vector<std::string> Bus::presentPaths() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> paths;
    for (const auto& node : nodes_) paths.push_back(node->path);
    return paths;
}

std::optional<InterfaceSpec> Bus::specOf(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (NodeRef node = findPresent(path)) return node->spec;
    return std::nullopt;
}

// Holds until the next plug() or reset(). Faults are stored by path, so a test can arm one for
// this path before the interface exists.
std::string Bus::nextPath() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return "/dev/hidraw" + std::to_string(nextNumber_);
}

size_t Bus::queuedInput(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    NodeRef node = findPresent(path);
    return node ? node->input.size() : 0;
}

// Compares nodes, not paths, so handles left from a node that had this path before a reset() are
// not counted.
int Bus::openHandles(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    NodeRef node = findPresent(path);
    if (!node) return 0;
    int count = 0;
    for (const auto& [number, handle] : handles_)
        if (handle.node == node) ++count;
    return count;
}

// Bumping the epoch lets writes already waiting go on at once, whatever the new value; the new
// stall holds for later writes. Changing 500 to 200 does not keep a waiting write for another 200
// ms.
void Bus::stallWrites(const std::string& path, unsigned milliseconds) {
    std::lock_guard<std::mutex> lock(mutex_);
    faults_[path].stallMs = milliseconds;
    if (NodeRef node = findPresent(path)) {
        ++node->stallEpoch;
        node->changed.notify_all();
    }
}

unsigned Bus::writesInStall(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    NodeRef node = findPresent(path);
    return node ? node->writesInStall : 0;
}

// Affects only open() calls that name a sink; HID device opens ignore it, and handles already open
// stay open.
void Bus::failInterfaceHandleOpen(const std::string& path, bool fail) {
    std::lock_guard<std::mutex> lock(mutex_);
    faults_[path].failHandleOpen = fail;
}

void Bus::failEventSources(bool fail) {
    std::lock_guard<std::mutex> lock(mutex_);
    failEventSources_ = fail;
}

bool Bus::eventSourcesFail() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return failEventSources_;
}

// The map is ordered by registration number and the numbers only grow, which gives the
// oldest-first order.
std::vector<intptr_t> Bus::handleRegistrations(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<intptr_t> ids;
    NodeRef node = findPresent(path);
    for (const auto& [id, reg] : registrations_)
        if (node && reg.node == node && !reg.removed) ids.push_back(id);
    return ids;
}

// Also works after the node was unplugged, because the registration keeps the node and with it the
// path.
bool Bus::injectHandleEvent(intptr_t registration, platform::DeviceEventKind kind) {
    if (kind == platform::DeviceEventKind::InterfaceArrival ||
        kind == platform::DeviceEventKind::InterfaceRemoval)
        return false;  // those come from plug() and unplug()
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = registrations_.find(registration);
    if (it == registrations_.end()) return false;
    platform::DeviceEvent event;
    event.kind = kind;
    event.path = it->second.node->path;
    event.registration = registration;
    it->second.owner->deliver(event);
    return true;
}

void Bus::attachSink(EventSink* sink) {
    std::lock_guard<std::mutex> lock(mutex_);
    sinks_.push_back(sink);
}

// Deliveries run under the same mutex, so none to this sink is under way when this returns.
void Bus::detachSink(EventSink* sink) {
    std::lock_guard<std::mutex> lock(mutex_);
    sinks_.erase(std::remove(sinks_.begin(), sinks_.end(), sink), sinks_.end());
    std::erase_if(registrations_, [sink](const auto& entry) { return entry.second.owner == sink; });
    std::erase_if(handles_, [sink](const auto& entry) { return entry.second.owner == sink; });
}

// A zero vendor or product ID matches any, so 0 and 0 list every node, in plug order. A
// permissionDenied node is listed too, although open() refuses it.
std::vector<hidbackend::Entry> Bus::enumerate(uint16_t vendorId, uint16_t productId) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<hidbackend::Entry> entries;
    for (const auto& node : nodes_) {
        const InterfaceSpec& spec = node->spec;
        if (vendorId != 0 && spec.vendorId != vendorId) continue;
        if (productId != 0 && spec.productId != productId) continue;
        hidbackend::Entry entry;
        entry.path = node->path;
        entry.vendorId = spec.vendorId;
        entry.productId = spec.productId;
        entry.releaseNumber = spec.releaseNumber;
        entry.usagePage = spec.usagePage;
        entry.usage = spec.usage;
        entry.interfaceNumber = spec.interfaceNumber;
        entries.push_back(std::move(entry));
    }
    return entries;
}

// The first check that fails sets *error; *handle is written only on success.
NodeRef Bus::open(const std::string& path, EventSink* owner, int* handle, int* error) {
    std::lock_guard<std::mutex> lock(mutex_);
    NodeRef node = findPresent(path);
    if (!node) {
        *error = ENOENT;
        return nullptr;
    }
    if (node->spec.permissionDenied) {
        *error = EACCES;
        return nullptr;
    }
    if (owner) {
        auto fault = faults_.find(path);
        if (fault != faults_.end() && fault->second.failHandleOpen) {
            *error = EBUSY;
            return nullptr;
        }
    }
    *handle = nextHandle_++;
    handles_[*handle] = Handle{node, owner};
    *error = 0;
    return node;
}

// Drops the number only. A read() or write() that holds the node goes on, as neither looks at the
// handle table.
void Bus::closeHandle(int handle) {
    std::lock_guard<std::mutex> lock(mutex_);
    handles_.erase(handle);
}

// Another sink's handle counts as none. The node returned may already be unplugged, as present is
// not checked here.
NodeRef Bus::interfaceHandleNode(EventSink* owner, int handle) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = handles_.find(handle);
    if (it == handles_.end() || it->second.owner != owner) return nullptr;
    return it->second.node;
}

// Waits out the stall, then waits for a frame slot, then hands the data to the handler. The mutex
// is given up during both waits, so present is checked again after each, and an unplug meanwhile
// gives -1. The full length is returned even if the node has no handler.
int Bus::write(const NodeRef& node, const uint8_t* data, size_t length) {
    std::shared_ptr<InterfaceHandler> handler;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!node->present) return -1;
        auto fault = faults_.find(node->path);
        unsigned stallMs = fault == faults_.end() ? 0 : fault->second.stallMs;
        if (stallMs > 0) {
            // Comparing epochs rather than stall times notices a change even if the new stall has
            // the same length.
            const uint64_t epoch = node->stallEpoch;
            ++node->writesInStall;
            // Running out of time means the stall has been served, and the write goes on.
            node->changed.wait_until(lock, Clock::now() + std::chrono::milliseconds(stallMs),
                                     [&] { return !node->present || node->stallEpoch != epoch; });
            --node->writesInStall;
            if (!node->present) return -1;
        }
        if (node->spec.fullSpeedPacing) {
            // A report submitted during a frame goes out at the start of the
            // next one, so a reply read mid-frame costs the rest of it.
            const Clock::time_point now = Clock::now();
            // The zero time point marks a node without a paced write so far. The first one starts
            // the grid and is accepted at once.
            if (node->slotGrid == Clock::time_point{}) node->slotGrid = now;
            // Rounds up to the grid. With the grid at 0, a write at 2.3 ms is accepted at 3 ms and
            // sets nextSlot to 4 ms; another at 2.6 ms also rounds up to 3 but is moved to 4.
            const auto sinceGrid = std::chrono::ceil<std::chrono::milliseconds>(now - node->slotGrid);
            const Clock::time_point accept = std::max(node->slotGrid + sinceGrid, node->nextSlot);
            node->nextSlot = accept + std::chrono::milliseconds(1);
            // Sleeping with the mutex held would stop the whole bus. An unplug does not cut this
            // sleep short; the check after it catches that.
            lock.unlock();
            sleepUntil(accept);
            lock.lock();
            if (!node->present) return -1;
        }
        handler = node->handler;
    }
    // Outside the lock: the handler pushes replies and may unplug.
    if (handler) handler->onOutputReport(data, length);
    return static_cast<int>(length);
}

// A negative time waits without limit and 0 only polls. Returns the number of bytes copied, 0 on
// timeout, or -1 once the node is unplugged, even if reports were still queued.
int Bus::read(const NodeRef& node, uint8_t* data, size_t length, int milliseconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        if (!node->present) return -1;
        const Clock::time_point now = Clock::now();
        // Tested before the timeout, so a report that is ready at the deadline is still returned.
        if (!node->input.empty() && node->input.front().readyAt <= now) {
            const std::vector<uint8_t>& report = node->input.front().data;
            // A report longer than the buffer is cut and its rest lost. The pop must come after
            // the copy, because report refers into the queue.
            const size_t count = std::min(length, report.size());
            std::memcpy(data, report.data(), count);
            node->input.pop_front();
            return static_cast<int>(count);
        }
        if (milliseconds >= 0 && now >= deadline) return 0;
        if (milliseconds < 0 && node->input.empty()) {
            node->changed.wait(lock);
            continue;
        }
        Clock::time_point wakeAt = milliseconds < 0 ? Clock::time_point::max() : deadline;
        // Sleeps until the deadline or the front report's time, whichever is earlier: with 100 ms
        // left and a report due in 30, it wakes after 30. Any wake-up, even a spurious one, goes
        // round the loop and checks afresh.
        if (!node->input.empty()) wakeAt = std::min(wakeAt, node->input.front().readyAt);
        node->changed.wait_until(lock, wakeAt);
    }
}

bool Bus::releaseInfo(int handle, uint16_t* vendorId, uint16_t* productId,
                      uint16_t* releaseNumber) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = handles_.find(handle);
    if (it == handles_.end() || !it->second.node->present) return false;
    const InterfaceSpec& spec = it->second.node->spec;
    *vendorId = spec.vendorId;
    *productId = spec.productId;
    *releaseNumber = spec.releaseNumber;
    return true;
}

std::string Bus::portPathOf(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    NodeRef node = findPresent(path);
    return node ? node->spec.portPath : std::string();
}

// Takes the lock for this process without waiting; a second attempt by the same process is refused
// as well. Returns the lock number, or -1 with *error set.
int Bus::lockNode(const std::string& path, int* error,
                  std::optional<platform::ClaimHolder>* holder) {
    std::lock_guard<std::mutex> lock(mutex_);
    NodeRef node = findPresent(path);
    if (!node) {
        *error = ENOENT;
        return -1;
    }
    // Opened for writing first, as the real lock is.
    if (node->spec.permissionDenied) {
        *error = EACCES;
        return -1;
    }
    if (node->lockedBy >= 0 || node->lockedElsewhere) {
        *error = EWOULDBLOCK;
        // At most one of lockedBy and lockedElsewhere is set, since lockNode() and
        // holdLockElsewhere() both refuse a held lock. This line covers the other program, the
        // next block this process.
        if (holder) *holder = node->lockedElsewhere ? node->elsewhere : std::nullopt;
        if (holder && node->lockedBy >= 0) {
            platform::ClaimHolder self;
            self.pid = ::getpid();
            self.uid = ::getuid();
            self.program = "zorvik-updater";
            *holder = self;
        }
        return -1;
    }
    *error = 0;
    // Shares the handles' counter, so a lock number does not equal a handle number. Counting up
    // from 100 keeps it apart from -1, which means not locked.
    node->lockedBy = nextHandle_++;
    locks_[node->lockedBy] = node;
    ++locksTaken_;
    return node->lockedBy;
}

// Also works after an unplug, since locks_ keeps the node. An unknown or already released number
// is ignored.
void Bus::unlockNode(int number) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = locks_.find(number);
    if (it == locks_.end()) return;
    if (it->second->lockedBy == number) it->second->lockedBy = -1;
    locks_.erase(it);
}

bool Bus::holdLockElsewhere(const std::string& path, std::optional<platform::ClaimHolder> holder) {
    std::lock_guard<std::mutex> lock(mutex_);
    NodeRef node = findPresent(path);
    if (!node || node->lockedBy >= 0 || node->lockedElsewhere) return false;
    node->lockedElsewhere = true;
    node->elsewhere = std::move(holder);
    return true;
}

// Leaves a lock taken by this process alone.
void Bus::releaseLockElsewhere(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (NodeRef node = findPresent(path)) {
        node->lockedElsewhere = false;
        node->elsewhere.reset();
    }
}

bool Bus::lockHeld(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    NodeRef node = findPresent(path);
    return node && (node->lockedBy >= 0 || node->lockedElsewhere);
}

unsigned Bus::locksTaken() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return locksTaken_;
}

std::string Bus::portPath(int handle) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = handles_.find(handle);
    if (it == handles_.end() || !it->second.node->present) return {};
    return it->second.node->spec.portPath;
}

// Returns 0 as refusal, since valid numbers start at 1. The registration has its own reference to
// the node, so closing the handle does not end it.
intptr_t Bus::registerHandle(EventSink* owner, int handle, const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = handles_.find(handle);
    if (it == handles_.end() || it->second.owner != owner) return 0;
    const NodeRef& node = it->second.node;
    if (!node->present || node->path != path) return 0;
    const intptr_t id = nextRegistration_++;
    registrations_[id] = Registration{owner, node, false};
    return id;
}

void Bus::unregisterHandle(EventSink* owner, intptr_t registration) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = registrations_.find(registration);
    if (it != registrations_.end() && it->second.owner == owner) registrations_.erase(it);
}

}  // namespace emu
