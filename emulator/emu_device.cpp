/*
 * Runs one emulated USB device through its life on a bus: plugged in, answering frames, leaving to
 * restart in another mode, pulled out. Frames come in through a handler per node, are recorded and
 * judged by the bootloader conversation under one mutex, and the replies are pushed to the
 * attachment once that mutex is released. A restart caused by a frame becomes timed actions on the
 * scheduler, which a generation counter voids when the owner disconnects. The public class
 * forwards to a shared core; construction resolves the table rows and leaves the device off the
 * bus until connect().
 */
#include "emulator/emu_device.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <stdexcept>

#include "emulator/emu_scheduler.h"

namespace emu {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

std::vector<uint8_t> EmulatedDevice::unsolicitedReport() {
    return unsolicitedInputReport();
}

// ---------------------------------------------------------------------------

class EmulatedDevice::Core : public std::enable_shared_from_this<EmulatedDevice::Core> {
public:
    // Both rows are copied. The mode starts as Off and the starting mode goes into resting_, where
    // the first connect() finds it. options.portPath must hold a value by now, because portPath()
    // and specsFor() dereference it unchecked.
    Core(Attachment& attachment, UpdateTarget target, const SupportedDevice& normalRow,
         const SupportedDevice& bootRow, bool startInBootloader, uint16_t firmwareVersion,
         Scenario scenario, DeviceOptions options)
        : attachment_(attachment),
          target_(target),
          normalRow_(normalRow),
          bootRow_(bootRow),
          options_(std::move(options)),
          scenario_(std::move(scenario)),
          resting_(startInBootloader ? Mode::Bootloader : Mode::Normal),
          firmware_(firmwareVersion),
          conversation_(normalRow.dcduFamily != 0) {}

    void onReport(uint64_t portId, const uint8_t* data, size_t length);
    void connect();
    void disconnect();
    void shutdown();
    void sendUnsolicited();

    // The next frame is judged by the new scenario. Nodes already plugged keep the pacing and
    // pending input they were given, since specsFor() reads those when it builds the specs.
    void setScenario(Scenario scenario) {
        std::lock_guard<std::mutex> lock(mutex_);
        scenario_ = std::move(scenario);
    }
    Mode mode() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return mode_;
    }
    // plugIn() sets mode_ before the first node is plugged, so the mode alone would match too
    // early; plugging_ holds the wait back until the last node is there. Returns false if the
    // timeout passes first.
    bool waitForMode(Mode mode, milliseconds timeout) const {
        std::unique_lock<std::mutex> lock(mutex_);
        return settled_.wait_for(lock, timeout, [&] { return mode_ == mode && !plugging_; });
    }
    uint16_t firmwareVersion() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return firmware_;
    }
    uint8_t dcduFamily() const { return normalRow_.dcduFamily; }
    // Off and Away have no identity of their own, so the mode the device will come back in decides
    // the row. A device away on its way to the bootloader already reports the bootloader row.
    SupportedDevice currentIdentity() const {
        std::lock_guard<std::mutex> lock(mutex_);
        const Mode shown = mode_ == Mode::Normal || mode_ == Mode::Bootloader ? mode_ : resting_;
        return shown == Mode::Bootloader ? bootRow_ : normalRow_;
    }
    std::vector<std::string> paths() const {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<std::string> list;
        // Ids only grow, so the map's order is plug order. Nodes that are leaving or whose plug()
        // has not returned are left out.
        for (const auto& [id, port] : ports_)
            if (!port.leaving && !port.path.empty()) list.push_back(port.path);
        return list;
    }
    // Needs no lock: options_ is const and is set before the core is shared.
    std::string portPath() const { return *options_.portPath; }
    std::string mainPath() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return mainPathLocked();
    }
    Recording recording() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return recording_;
    }
    void clearRecording() {
        std::lock_guard<std::mutex> lock(mutex_);
        recording_ = Recording{};
    }

private:
    class PortHandler;

    // A port is entered before its node is plugged, gets its path when plug() returns, turns ready
    // once the held replies are out, and is erased when the node leaves or the owner disconnects.
    struct Port {
        std::string path;  // empty until plug() has returned
        bool main = false;
        bool ready = false;    // path known and nothing held back
        bool leaving = false;  // on its way off the bus: frames to it are lost
        std::vector<Reply> held;
    };
    // Carries a reply together with a copy of its path, so that it can be pushed after mutex_ is
    // released and the port may be gone.
    struct Outgoing {
        std::string path;
        Reply reply;
    };

    // All under mutex_.
    std::string mainPathLocked() const {
        for (const auto& [id, port] : ports_)
            if (port.main && !port.leaving && !port.path.empty()) return port.path;
        return {};
    }
    // Leaves the bus after leaveMs; returns as `back` after a further backMs,
    // or stays off (resting in `back`) without backMs.
    void scheduleLeave(unsigned leaveMs, Mode back, std::optional<unsigned> backMs);

    // Transitions, on the scheduler's thread or the owner's, under transition_.
    void leaveNow(uint64_t generation, bool stayOff);
    void plugIn(Mode mode);
    void flushHeld(uint64_t portId);
    std::vector<InterfaceSpec> specsFor(Mode mode, std::vector<bool>& isMain) const;

    Attachment& attachment_;
    const UpdateTarget target_;
    const SupportedDevice normalRow_;
    const SupportedDevice bootRow_;
    const DeviceOptions options_;

    mutable std::mutex mutex_;
    mutable std::condition_variable settled_;
    Scenario scenario_;
    Mode mode_ = Mode::Off;
    Mode resting_;  // where connect() (or a pending return) puts the device
    // True from the start of plugIn() until its last node is plugged and flushed; waitForMode()
    // depends on it.
    bool plugging_ = false;
    uint16_t firmware_;
    std::map<uint64_t, Port> ports_;  // by id: plug order
    // Not reset on a replug, so a handler kept from an earlier plug holds an id that no longer
    // matches, and its late frames are dropped.
    uint64_t nextPort_ = 1;
    uint64_t generation_ = 0;  // bumped when the owner pulls the plug
    Recording recording_;
    BootloaderConversation conversation_;

    // Serialises plugging and unplugging. Never taken by onReport, and never
    // held with mutex_ around an attachment call, so a reader blocked in
    // the attachment cannot deadlock with the device.
    std::mutex transition_;
    // Declared last, hence destroyed first, while the mutexes and maps that its actions reach
    // through a raw this pointer still exist.
    Scheduler scheduler_;
};

// Holds the core weakly: an attachment that keeps the handler does not keep the device alive, and
// a frame after the device is gone is ignored. The lock() result keeps the core alive for the
// length of the call.
class EmulatedDevice::Core::PortHandler final : public InterfaceHandler {
public:
    PortHandler(std::weak_ptr<Core> core, uint64_t port) : core_(std::move(core)), port_(port) {}
    void onOutputReport(const uint8_t* data, size_t length) override {
        if (auto core = core_.lock()) core->onReport(port_, data, length);
    }

private:
    std::weak_ptr<Core> core_;
    uint64_t port_;
};

void EmulatedDevice::Core::onReport(uint64_t portId, const uint8_t* data, size_t length) {
    std::vector<Outgoing> out;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto port = ports_.find(portId);
        if (port == ports_.end() || port->second.leaving) return;  // already off the bus
        // Recorded before any check, so malformed frames show up too, with the mode the device was
        // in when they arrived.
        recording_.frames.push_back(
            ReceivedFrame{mode_, std::vector<uint8_t>(data, data + length), Clock::now()});
        // The leading byte is the HID report ID. An empty or wrongly numbered report counts as a
        // protocol error and does not reach the conversation.
        if (length == 0 || data[0] != 0) {
            recording_.protocolErrors.push_back("output report without report ID 0");
            return;
        }
        const std::string path = port->second.path;
        // Judged in the mode before any departure, since scheduleLeave() below changes mode_ to
        // Away.
        Outcome outcome =
            conversation_.onFrame(mode_, recording_.frames.back().frame(), scenario_, recording_);
        if (outcome.firmwareVersion) firmware_ = *outcome.firmwareVersion;
        if (outcome.leave)
            scheduleLeave(outcome.leave->afterMs, outcome.leave->back, outcome.leave->backMs);
        std::vector<Reply>& replies = outcome.replies;
        if (replies.empty()) return;
        // The frame may have sent the device away; its replies still go out
        // on the node it came in on while that node exists.
        port = ports_.find(portId);
        // Until flushHeld() marks the port ready, replies queue behind the earlier ones; pushing
        // them directly could overtake those or use an empty path.
        if (port != ports_.end() && !port->second.ready) {
            for (auto& reply : replies) port->second.held.push_back(std::move(reply));
            return;
        }
        for (auto& reply : replies) out.push_back(Outgoing{path, std::move(reply)});
    }
    // Pushed without mutex_, so an attachment that calls back into the device does not block on
    // it.
    for (const auto& o : out)
        attachment_.pushInput(o.path, o.reply.bytes.data(), o.reply.bytes.size(), o.reply.delayMs);
}

// The caller holds mutex_. Both delays count from this call: with leaveMs 50 and backMs 200 the
// nodes go at 50 ms and the device returns at 250 ms.
void EmulatedDevice::Core::scheduleLeave(unsigned leaveMs, Mode back,
                                         std::optional<unsigned> backMs) {
    // From now on frames to the current nodes are lost; the nodes leave the
    // bus when the scheduler gets to it.
    for (auto& [id, port] : ports_) port.leaving = true;
    // Away, not Off, so connect() does nothing while the departure is pending.
    mode_ = Mode::Away;
    resting_ = back;
    // Captured by value in the actions; disconnect() bumps the counter, and a stale action sees
    // the difference and returns.
    const uint64_t generation = generation_;
    const bool stayOff = !backMs.has_value();
    scheduler_.post(milliseconds(leaveMs),
                    [this, generation, stayOff] { leaveNow(generation, stayOff); });
    if (backMs) {
        scheduler_.post(milliseconds(leaveMs + *backMs), [this, generation, back] {
            // Held from the check through plugIn(), so a disconnect() cannot come between them.
            // mutex_ is released before plugIn(), which locks it again and would otherwise
            // deadlock.
            std::lock_guard<std::mutex> transition(transition_);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (generation != generation_) return;
            }
            plugIn(back);
        });
    }
}

// Takes transition_ first, so it waits for a plugIn() still in progress; the ports marked as
// leaving have been through plug() by the time they are unplugged.
void EmulatedDevice::Core::leaveNow(uint64_t generation, bool stayOff) {
    std::lock_guard<std::mutex> transition(transition_);
    std::vector<std::string> paths;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (generation != generation_) return;
        for (auto it = ports_.begin(); it != ports_.end();) {
            if (it->second.leaving) {
                paths.push_back(it->second.path);
                it = ports_.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const auto& path : paths) attachment_.unplug(path);
    // With a return planned the mode stays Away until plugIn() sets it. Without one this is the
    // final state, and the waiters are woken.
    if (!stayOff) return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (generation != generation_) return;
    mode_ = Mode::Off;
    settled_.notify_all();
}

// Builds one spec per node in plug order, with isMain running parallel to it. The caller holds
// mutex_, since scenario_ and firmware_ are read here. Example: matching interface 2,
// extraInterfaces {1, 0} and matchingNodes 2 give interfaces 0, 1, 2, 2 and isMain false, false,
// true, false.
std::vector<InterfaceSpec> EmulatedDevice::Core::specsFor(Mode mode,
                                                          std::vector<bool>& isMain) const {
    const bool mouse = target_ == UpdateTarget::Mouse;
    InterfaceSpec base;
    base.fullSpeedPacing = scenario_.timingModel;
    base.noDescription = options_.noDescription;
    base.portPath = *options_.portPath;
    std::vector<InterfaceSpec> specs;
    isMain.clear();
    if (mode == Mode::Bootloader) {
        base.vendorId = bootRow_.vendorId;
        base.productId = bootRow_.productId;
        base.releaseNumber = options_.bootloaderVersion;
        base.interfaceNumber = 0;
        if (!options_.noDescription)
            base.name = base.product =
                mouse ? "Zorvik Mouse Bootloader" : "Zorvik Receiver Bootloader";
        base.permissionDenied = options_.permissionDenied;
        // Input reports already waiting when the bootloader node appears, as many copies as the
        // scenario asks for; zero gives none.
        base.pendingInput.assign(scenario_.pendingAtBootloader, unsolicitedInputReport());
        specs.push_back(base);
        isMain.push_back(true);
        return specs;
    }
    base.vendorId = normalRow_.vendorId;
    base.productId = normalRow_.productId;
    // Read at plug time, so a version that onReport() stored shows as the release number from the
    // next normal-mode plug on.
    base.releaseNumber = firmware_;
    if (!options_.noDescription)
        base.name = base.product = mouse ? "Zorvik Gaming Mouse" : "Zorvik Wireless Receiver";
    // Interfaces in ascending number, as a USB device enumerates them.
    std::vector<int> numbers = options_.extraInterfaces;
    numbers.push_back(normalRow_.interfaceNumber);
    std::sort(numbers.begin(), numbers.end());
    bool mainDone = false;
    for (int number : numbers) {
        InterfaceSpec spec = base;
        spec.interfaceNumber = number;
        // mainDone lets the matching number count once. If extraInterfaces repeats it, the second
        // entry is built as an ordinary extra interface below.
        if (number == normalRow_.interfaceNumber && !mainDone) {
            mainDone = true;
            spec.permissionDenied = options_.permissionDenied;
            // A matchingNodes of 0 still yields one node. The nodes differ in usage, 1, 2 and so
            // on, and the first is the main one.
            for (unsigned node = 0; node < std::max(1u, options_.matchingNodes); ++node) {
                spec.usagePage = 0xFF00;
                spec.usage = static_cast<uint16_t>(node + 1);
                specs.push_back(spec);
                isMain.push_back(node == 0);
            }
            continue;
        }
        if (number == 0) {
            spec.usagePage = 0x0001;  // pointer
            spec.usage = 0x0002;
        } else if (number == 1) {
            spec.usagePage = 0x0001;  // keyboard
            spec.usage = 0x0006;
        } else {
            spec.usagePage = 0xFF01;
            spec.usage = 0x0001;
        }
        specs.push_back(spec);
        isMain.push_back(false);
    }
    return specs;
}

// The caller holds transition_ but not mutex_. State is set and the ports are registered under
// mutex_, then the nodes are plugged one by one without it.
void EmulatedDevice::Core::plugIn(Mode mode) {
    std::vector<std::pair<uint64_t, InterfaceSpec>> plan;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        mode_ = mode;
        resting_ = mode;
        plugging_ = true;
        conversation_.reset();
        std::vector<bool> isMain;
        std::vector<InterfaceSpec> specs = specsFor(mode, isMain);
        for (size_t i = 0; i < specs.size(); ++i) {
            const uint64_t id = nextPort_++;
            // All ports are entered before the first plug(). A frame that arrives during plug()
            // thus finds its port, and a departure it causes also marks the nodes still to be
            // plugged.
            ports_[id].main = isMain[i];
            plan.emplace_back(id, specs[i]);
        }
    }
    for (const auto& [id, spec] : plan) {
        // A frame may reach the node before plug() returns; its replies wait
        // in the port until the path is known.
        std::string path =
            attachment_.plug(spec, std::make_shared<PortHandler>(weak_from_this(), id));
        {
            std::lock_guard<std::mutex> lock(mutex_);
            auto port = ports_.find(id);
            if (port != ports_.end()) port->second.path = path;
        }
        flushHeld(id);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    plugging_ = false;
    settled_.notify_all();
}

// Sends held replies in order without holding mutex_ while pushing. If reply B arrives while A is
// being pushed, the port is not ready yet, so B is held and goes out on the next pass.
void EmulatedDevice::Core::flushHeld(uint64_t portId) {
    for (;;) {
        std::vector<Reply> held;
        std::string path;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            auto port = ports_.find(portId);
            if (port == ports_.end()) return;
            // Emptiness is tested and ready set under one lock, so no reply can be added to held
            // in between and get stuck there.
            if (port->second.held.empty()) {
                port->second.ready = true;
                return;
            }
            held.swap(port->second.held);
            path = port->second.path;
        }
        for (const auto& reply : held)
            attachment_.pushInput(path, reply.bytes.data(), reply.bytes.size(), reply.delayMs);
    }
}

// transition_ stays held from the Off check to the end of plugIn(), so two concurrent calls cannot
// both plug the device in.
void EmulatedDevice::Core::connect() {
    std::lock_guard<std::mutex> transition(transition_);
    Mode mode;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (mode_ != Mode::Off) return;
        mode = resting_;
    }
    plugIn(mode);
}

// A frame handled after cancelAll() can still post a departure, and a running action may be
// waiting for transition_; the generation bump below voids both.
void EmulatedDevice::Core::disconnect() {
    scheduler_.cancelAll();
    std::lock_guard<std::mutex> transition(transition_);
    std::vector<std::string> paths;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++generation_;  // actions posted before this point do nothing
        for (const auto& [id, port] : ports_)
            if (!port.path.empty()) paths.push_back(port.path);
        ports_.clear();
        // While Away, resting_ already names the mode of the cancelled return, so the next
        // connect() completes that restart, for example into the bootloader.
        if (mode_ == Mode::Normal || mode_ == Mode::Bootloader) resting_ = mode_;
        mode_ = Mode::Off;
        conversation_.reset();
    }
    for (const auto& path : paths) attachment_.unplug(path);
    std::lock_guard<std::mutex> lock(mutex_);
    settled_.notify_all();
}

// The scheduler stops first, so a timed return cannot plug the device in again after the
// disconnect.
void EmulatedDevice::Core::shutdown() {
    scheduler_.stop();
    disconnect();
}

// Sends nothing when the device is off or leaving, as there is no main path then. The delay is the
// scenario's base reply delay.
void EmulatedDevice::Core::sendUnsolicited() {
    std::string path;
    unsigned delay;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        path = mainPathLocked();
        delay = baseReplyDelay(scenario_);
    }
    if (path.empty()) return;
    const std::vector<uint8_t> report = unsolicitedReport();
    attachment_.pushInput(path, report.data(), report.size(), delay);
}

// ---------------------------------------------------------------------------

namespace {

struct TableOf {
    const SupportedDevice* rows;
    uint8_t size;
};

TableOf tableOf(UpdateTarget target) {
    return target == UpdateTarget::Mouse ? TableOf{mouseTable, mouseTableSize}
                                         : TableOf{dongleTable, dongleTableSize};
}

// The target whose table holds this row (by address, else by identity).
UpdateTarget targetOf(const SupportedDevice& row, uint8_t* index) {
    for (UpdateTarget target : {UpdateTarget::Mouse, UpdateTarget::Dongle}) {
        TableOf table = tableOf(target);
        for (uint8_t i = 0; i < table.size; ++i) {
            const SupportedDevice& r = table.rows[i];
            if (&r == &row || (r.vendorId == row.vendorId && r.productId == row.productId)) {
                *index = i;
                return target;
            }
        }
    }
    throw std::invalid_argument("not a row of the supported-device tables");
}

}  // namespace

// Table order decides between several rows of a family. The reference points into the table
// itself.
const SupportedDevice& firstNormalRow(UpdateTarget target, uint8_t dcduFamily) {
    const TableOf table = tableOf(target);
    for (uint8_t i = 0; i < table.size; ++i)
        if (!table.rows[i].inBootloader && table.rows[i].dcduFamily == dcduFamily)
            return table.rows[i];
    throw std::invalid_argument("no normal-mode row of the family");
}

const SupportedDevice& bootloaderRowOf(UpdateTarget target, uint8_t dcduFamily) {
    const TableOf table = tableOf(target);
    const SupportedDevice* row = bootloaderRow(table.rows, table.size, dcduFamily);
    if (!row) throw std::invalid_argument("no bootloader row of the family");
    return *row;
}

// Settles the normal and bootloader rows of one family before a core exists, so a bad row or
// family throws here and leaves nothing plugged.
std::shared_ptr<EmulatedDevice::Core> EmulatedDevice::makeCore(Attachment& attachment,
                                                               UpdateTarget target, uint8_t row,
                                                               uint16_t firmwareVersion,
                                                               Scenario scenario,
                                                               DeviceOptions options) {
    const TableOf table = tableOf(target);
    if (row >= table.size) throw std::out_of_range("row outside the table");
    const SupportedDevice& own = table.rows[row];
    const SupportedDevice* normal = &own;
    if (own.inBootloader) {
        normal = nullptr;
        // An index that is negative, out of range or names a bootloader row falls through to the
        // search for the family's first normal row.
        if (options.normalRow >= 0 && options.normalRow < table.size &&
            !table.rows[options.normalRow].inBootloader)
            normal = &table.rows[options.normalRow];
        for (uint8_t i = 0; !normal && i < table.size; ++i)
            if (!table.rows[i].inBootloader && table.rows[i].dcduFamily == own.dcduFamily)
                normal = &table.rows[i];
        // Also rejects an explicitly chosen normal row of another family, which the search would
        // not have picked.
        if (!normal || normal->dcduFamily != own.dcduFamily)
            throw std::invalid_argument("no normal-mode row of the bootloader's family");
    }
    const SupportedDevice* boot = bootloaderRow(table.rows, table.size, normal->dcduFamily);
    if (!boot) throw std::invalid_argument("the table has no bootloader row of the family");
    if (!options.portPath) {
        // Ports on a hub of bus 9: apart from any other device of the process.
        static std::atomic<unsigned> nextPort{1};
        // Gives "9-1.1", "9-1.2" and so on; the atomic counter keeps devices built on different
        // threads apart. A portPath set to an empty string counts as given and is kept.
        options.portPath = "9-1." + std::to_string(nextPort++);
    }
    return std::make_shared<Core>(attachment, target, *normal, *boot, own.inBootloader != 0,
                                  firmwareVersion, std::move(scenario), std::move(options));
}

EmulatedDevice::EmulatedDevice(Attachment& attachment, UpdateTarget target, uint8_t row,
                               uint16_t firmwareVersion, Scenario scenario, DeviceOptions options)
    : core_(makeCore(attachment, target, row, firmwareVersion, std::move(scenario),
                     std::move(options))) {}

// Finds the table and index of the row first, then builds the core as the other constructor does.
EmulatedDevice::EmulatedDevice(Attachment& attachment, const SupportedDevice& row,
                               uint16_t firmwareVersion, Scenario scenario, DeviceOptions options) {
    uint8_t index = 0;
    const UpdateTarget target = targetOf(row, &index);
    core_ = makeCore(attachment, target, index, firmwareVersion, std::move(scenario),
                     std::move(options));
}

// Stops the timed actions and unplugs the nodes before the core is released, as those actions hold
// no reference to it.
EmulatedDevice::~EmulatedDevice() {
    core_->shutdown();
}

void EmulatedDevice::connect() {
    core_->connect();
}
void EmulatedDevice::disconnect() {
    core_->disconnect();
}
void EmulatedDevice::setScenario(Scenario scenario) {
    core_->setScenario(std::move(scenario));
}
void EmulatedDevice::sendUnsolicited() {
    core_->sendUnsolicited();
}
Mode EmulatedDevice::mode() const {
    return core_->mode();
}
bool EmulatedDevice::waitForMode(Mode mode, std::chrono::milliseconds timeout) const {
    return core_->waitForMode(mode, timeout);
}
uint16_t EmulatedDevice::firmwareVersion() const {
    return core_->firmwareVersion();
}
uint8_t EmulatedDevice::dcduFamily() const {
    return core_->dcduFamily();
}
SupportedDevice EmulatedDevice::currentIdentity() const {
    return core_->currentIdentity();
}
std::vector<std::string> EmulatedDevice::paths() const {
    return core_->paths();
}
std::string EmulatedDevice::mainPath() const {
    return core_->mainPath();
}
std::string EmulatedDevice::portPath() const {
    return core_->portPath();
}
// Returns a copy taken under the lock; frames received later do not appear in it.
Recording EmulatedDevice::recording() const {
    return core_->recording();
}
void EmulatedDevice::clearRecording() {
    core_->clearRecording();
}

}  // namespace emu
