// The watcher fed random arrivals, removals and handle events, on this
// thread through a scripted event source. Paths come from a small pool (so
// events meet) that includes paths at and past the length limits; identities
// are the tables' or random. After every event: nothing is listed twice, no
// path stays listed after its removal, every open device belongs to a listed
// record and every open handle or registration to a tracked one; after the
// worker is gone nothing is open at all.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "devices/watcher.h"
#include "fuzz/fuzz_check.h"
#include "platform/device_events.h"
#include "tests/hid/unit/fake_backend.h"
#include "worker/iap_thread.h"

using platform::DeviceEvent;
using platform::DeviceEventKind;

namespace {

// What the scripted source has handed out; outlives the source so that the
// end of a run can be checked after the watcher is gone.
struct Ledger {
    // runEvents pushes at the back and the source's next() takes from the front.
    std::deque<DeviceEvent> pending;
    std::set<std::string> refusedPaths;  // openInterfaceHandle fails there
    std::set<int> openHandles;
    std::set<intptr_t> registrations;
    // Never shrinks, so handle events can also name registrations that have been withdrawn since.
    std::vector<intptr_t> everRegistered;
    // Only ever rises, so no handle number is used twice. Closing a stale handle therefore fails
    // the check instead of quietly closing a newer one.
    int nextHandle = 3;
    // Starts at 1 because 0 is what registerHandle returns when it refuses.
    intptr_t nextRegistration = 1;
    bool refuseRegistrations = false;
};

class ScriptedSource final : public platform::DeviceEventSource {
public:
    // Keeps only a reference, so the ledger must outlive the source and the watcher that owns it.
    explicit ScriptedSource(Ledger& ledger) : ledger_(ledger) {}

    std::optional<DeviceEvent> next() override {
        if (ledger_.pending.empty()) return std::nullopt;
        DeviceEvent event = std::move(ledger_.pending.front());
        ledger_.pending.pop_front();
        return event;
    }
    // Driven on the fuzzer's own thread; nothing ever waits on it.
    int readyHandle() const override { return -1; }
    bool holdsEvents() const override { return !ledger_.pending.empty(); }
    int openInterfaceHandle(const std::string& path) override {
        if (ledger_.refusedPaths.count(path)) return -1;
        ledger_.openHandles.insert(ledger_.nextHandle);
        return ledger_.nextHandle++;
    }
    void closeInterfaceHandle(int handle) override {
        // Also fails for a handle that was never given out, such as the -1 of a refused open.
        FUZZ_CHECK(ledger_.openHandles.erase(handle) == 1);  // never closed twice
    }
    intptr_t registerHandle(int handle, const std::string&) override {
        // Checked before the refusal below, so registering a handle that is not open fails in
        // either mode.
        FUZZ_CHECK(ledger_.openHandles.count(handle) == 1);
        if (ledger_.refuseRegistrations) return 0;
        ledger_.registrations.insert(ledger_.nextRegistration);
        ledger_.everRegistered.push_back(ledger_.nextRegistration);
        return ledger_.nextRegistration++;
    }
    void unregisterHandle(intptr_t registration) override {
        // Each registration must be withdrawn exactly once. A second attempt, or one with 0, finds
        // nothing to erase.
        FUZZ_CHECK(ledger_.registrations.erase(registration) == 1);
    }

private:
    Ledger& ledger_;
};

// Keeps the last report and frees each one, as a dialog that has read it.
class Receiver final : public NotifyReceiver {
public:
    void receive(const PostedMessage& message) override {
        if (message.message == WM_THREAD_COMM) {
            // The report is copied before the message is discarded below, because lParam points to
            // memory that goes away with it. Messages of other kinds are discarded too, without
            // being counted.
            last = *reinterpret_cast<DeviceReport*>(message.lParam);
            ++reports;
        }
        discardUndelivered(message);
    }
    DeviceReport last;
    unsigned reports = 0;
};

std::vector<std::string> makePaths() {
    std::vector<std::string> paths = {"/dev/hidraw0", "/dev/hidraw1", "/dev/hidraw10"};
    // At and past the longest matched path, and around the copy buffer.
    for (size_t length : {DeviceWatcher::kMaxInterfacePath, DeviceWatcher::kMaxInterfacePath + 1,
                          DeviceWatcher::kPathBufferSize - 1, DeviceWatcher::kPathBufferSize,
                          DeviceWatcher::kPathBufferSize + 904}) {
        std::string path = "/dev/hidraw2";
        // Padding with one character makes each of these paths a prefix of the longer ones, as
        // "/dev/hidraw1" is of "/dev/hidraw10". Code that compared only a prefix or a cut copy
        // would confuse them.
        path.resize(length, 'x');
        paths.push_back(path);
    }
    return paths;
}
const std::vector<std::string> kPaths = makePaths();

std::vector<std::string> listedPaths(IAPThread& worker) {
    // The paths are copied out under the lock, so the caller can use them without it. The mutex is
    // not recursive: this must not be called while foundDevicesLock is held.
    std::lock_guard<std::mutex> lock(worker.foundDevicesLock);
    std::vector<std::string> paths;
    for (const auto& found : worker.foundDevices) paths.emplace_back(found->path);
    return paths;
}

// Finds the first matching row in table order, which matters when several rows fit the same
// device. An event without identity matches nothing, whatever its ID fields hold.
const SupportedDevice* firstRow(const IAPThread& worker, const DeviceEvent& event) {
    if (!event.hasIdentity) return nullptr;
    for (uint8_t i = 0; i < worker.deviceTableSize; ++i)
        if (matchesRow(worker.deviceTable[i], event.vendorId, event.productId,
                       event.interfaceNumber))
            return &worker.deviceTable[i];
    return nullptr;
}

DeviceEvent arrival(FuzzedDataProvider& in, const std::string& path) {
    DeviceEvent event;
    event.kind = DeviceEventKind::InterfaceArrival;
    event.path = path;
    // One arrival in eight has no identity, yet its ID fields are still filled in below. Such an
    // event must not be listed even if those numbers match a row.
    event.hasIdentity = in.ConsumeIntegralInRange(0, 7) != 0;
    const uint8_t pick = in.ConsumeIntegral<uint8_t>();
    // Mostly identities of either table, so that both workers see both.
    if (pick < 0xC0) {
        // The lowest bit picks the table and the remaining bits the row. A pick of 5 is odd, so it
        // takes mouseTable at index 2, modulo the table's size.
        const bool mouse = pick & 1;
        const SupportedDevice& row = mouse ? mouseTable[(pick >> 1) % mouseTableSize]
                                           : dongleTable[(pick >> 1) % dongleTableSize];
        event.vendorId = row.vendorId;
        event.productId = row.productId;
        // Half the time this is the row's own number. Otherwise it is -1 to 3, so known IDs also
        // arrive on an interface that the row may not accept.
        event.interfaceNumber =
            in.ConsumeBool() ? row.interfaceNumber : in.ConsumeIntegralInRange(-1, 3);
    } else {
        event.vendorId = in.ConsumeIntegral<uint16_t>();
        event.productId = in.ConsumeIntegral<uint16_t>();
        event.interfaceNumber = in.ConsumeIntegralInRange(-1, 3);
    }
    event.releaseNumber = in.ConsumeIntegral<uint16_t>();
    // Unlike the paths, this text may be empty or contain NUL characters.
    if (in.ConsumeBool()) event.description = in.ConsumeRandomLengthString(40);
    return event;
}

// The invariants that hold between any two events.
void checkInvariants(IAPThread& worker, const Ledger& ledger,
                     const std::set<std::string>& present) {
    std::vector<std::string> listed = listedPaths(worker);
    // Sorting brings equal paths together, which is all that adjacent_find can detect.
    std::sort(listed.begin(), listed.end());
    FUZZ_CHECK(std::adjacent_find(listed.begin(), listed.end()) == listed.end());
    for (const auto& path : listed) FUZZ_CHECK(present.count(path) == 1);
    // Each listed record accounts for exactly one open device. One left open after its record
    // went, or closed too early, makes the counts differ.
    FUZZ_CHECK(fake::liveDevices() == static_cast<int>(listed.size()));

    // Multisets keep duplicates, so two records sharing a handle are noticed. Handles 3 and 3
    // against an open 3 are equal as sets, but the sizes are 2 and 1.
    std::multiset<int> handles;
    std::multiset<intptr_t> registrations;
    for (const auto& record : worker.watcher->trackedInterfaces) {
        // A negative handle or a notification of 0 means that the record holds none, which is
        // allowed after a refused open or registration.
        if (record.interfaceHandle >= 0) handles.insert(record.interfaceHandle);
        if (record.handleNotification != 0) registrations.insert(record.handleNotification);
    }
    FUZZ_CHECK(std::set<int>(handles.begin(), handles.end()) == ledger.openHandles);
    FUZZ_CHECK(handles.size() == ledger.openHandles.size());
    FUZZ_CHECK(std::set<intptr_t>(registrations.begin(), registrations.end()) ==
               ledger.registrations);
    FUZZ_CHECK(registrations.size() == ledger.registrations.size());
}

void runEvents(FuzzedDataProvider& in, UpdateTarget target, Ledger& ledger,
               const std::set<std::string>& unopenable) {
    // Declared before the worker, so receiver and endpoint still exist while the worker is being
    // destroyed.
    Receiver receiver;
    NotifyEndpoint endpoint(receiver);
    auto worker = std::make_unique<IAPThread>(endpoint.window(), target);
    // The watcher is installed by hand and driven through dispatchOne() below. The worker's own
    // thread is never started, so each event is complete before it is checked.
    worker->watcher = std::make_unique<DeviceWatcher>(worker->watched(),
                                                      std::make_unique<ScriptedSource>(ledger));
    // Holds every path that has arrived, including those that were not listed. Being listed
    // implies being present, not the reverse.
    std::set<std::string> present;  // arrived and not removed since

    while (in.remaining_bytes() > 0) {
        const std::string& path = kPaths[in.ConsumeIntegralInRange<size_t>(0, kPaths.size() - 1)];
        // Switches the refusal for this path in one round of eight: erase returns 0 if the path
        // was not refused, and it is then added. The state lasts until the path is switched again.
        if (in.ConsumeIntegralInRange(0, 7) == 0) {
            if (!ledger.refusedPaths.erase(path)) ledger.refusedPaths.insert(path);
        }
        // Set anew in each round, so a refusal of registrations covers just the one event that
        // follows.
        ledger.refuseRegistrations = in.ConsumeIntegralInRange(0, 15) == 0;

        DeviceEvent event;
        switch (in.ConsumeIntegralInRange(0, 2)) {
            case 0:
                event = arrival(in, path);
                break;
            case 1:
                event.kind = DeviceEventKind::InterfaceRemoval;
                event.path = path;
                break;
            default: {
                // The kind is drawn by number, so this takes in every enumerator from
                // HandleQueryRemove to HandleRemoveComplete. One added between them would be
                // tested here as a handle event.
                event.kind = static_cast<DeviceEventKind>(in.ConsumeIntegralInRange(
                    static_cast<int>(DeviceEventKind::HandleQueryRemove),
                    static_cast<int>(DeviceEventKind::HandleRemoveComplete)));
                // A live registration, one already withdrawn, or none.
                const auto& ever = ledger.everRegistered;
                if (!ever.empty() && in.ConsumeBool())
                    event.registration =
                        ever[in.ConsumeIntegralInRange<size_t>(0, ever.size() - 1)];
                else
                    event.registration = in.ConsumeIntegralInRange<intptr_t>(0, 3);
                // A live registration gives the event the path of its record. A withdrawn one
                // finds no owner and leaves the path empty. With 0 the search may stop at a record
                // that has no registration, and its path is used.
                auto owner = std::find_if(worker->watcher->trackedInterfaces.begin(),
                                          worker->watcher->trackedInterfaces.end(),
                                          [&](const TrackedInterface& r) {
                                              return r.handleNotification == event.registration;
                                          });
                if (owner != worker->watcher->trackedInterfaces.end())
                    event.path = owner->interfacePath;
                break;
            }
        }

        // The state is recorded before the dispatch, since the checks below compare against it.
        const size_t listedBefore = worker->foundDeviceCount();
        // Looks for event.path and not path, because a handle event carries its owner's path or
        // none.
        const bool wasListed = [&] {
            auto paths = listedPaths(*worker);
            return std::find(paths.begin(), paths.end(), event.path) != paths.end();
        }();
        const unsigned reportsBefore = receiver.reports;
        // A copy is queued, so event is still whole for the comparisons afterwards. The report
        // count is read directly after dispatchOne(), so reports have to be delivered before it
        // returns.
        ledger.pending.push_back(event);
        FUZZ_CHECK(worker->watcher->dispatchOne());

        if (event.kind == DeviceEventKind::InterfaceArrival) {
            present.insert(event.path);
            const SupportedDevice* row = firstRow(*worker, event);
            // A path of exactly kMaxInterfacePath is still listed, one character more is not.
            // refusedPaths has no part in this: a device is listed even if its interface handle
            // could not be opened or registered.
            const bool listable = row && event.path.size() <= DeviceWatcher::kMaxInterfacePath &&
                                  !wasListed && !unopenable.count(event.path);
            FUZZ_CHECK(worker->foundDeviceCount() == listedBefore + (listable ? 1 : 0));
            FUZZ_CHECK(receiver.reports == reportsBefore + (listable ? 1 : 0));
            if (listable) {
                // Both the list and the record are read under the lock. A new device is expected
                // at the back.
                std::lock_guard<std::mutex> lock(worker->foundDevicesLock);
                const FoundDevice& found = *worker->foundDevices.back();
                FUZZ_CHECK(found.path == event.path);
                FUZZ_CHECK(found.vendorId == event.vendorId && found.productId == event.productId);
                FUZZ_CHECK(found.firmwareVersion == event.releaseNumber);
                FUZZ_CHECK(receiver.last.present == 1);
                FUZZ_CHECK(receiver.last.firmwareVersion == event.releaseNumber);
                // Family and bootloader state come from the matching table row, not from the
                // event. The report holds 1 or 0 where the row holds a truth value.
                FUZZ_CHECK(receiver.last.dcduFamily == row->dcduFamily);
                FUZZ_CHECK(receiver.last.inBootloader == (row->inBootloader ? 1 : 0));
            }
        } else if (event.kind == DeviceEventKind::InterfaceRemoval) {
            present.erase(event.path);
            FUZZ_CHECK(worker->foundDeviceCount() == listedBefore - (wasListed ? 1 : 0));
            // A listed device's removal is always reported, with what is left.
            if (wasListed) FUZZ_CHECK(receiver.reports == reportsBefore + 1);
            // Removing an unlisted path may or may not send a report. If one is sent it must
            // describe the first device still listed, whereas an arrival reports the new device.
            if (receiver.reports != reportsBefore) {
                std::lock_guard<std::mutex> lock(worker->foundDevicesLock);
                FUZZ_CHECK(receiver.last.present == (worker->foundDevices.empty() ? 0 : 1));
                if (!worker->foundDevices.empty())
                    FUZZ_CHECK(receiver.last.firmwareVersion ==
                               worker->foundDevices.front()->firmwareVersion);
            }
            // Only records that a handle event will still name outlive it.
            for (const auto& record : worker->watcher->trackedInterfaces)
                if (record.interfacePath == event.path) FUZZ_CHECK(record.handleNotification != 0);
        } else {
            FUZZ_CHECK(worker->foundDeviceCount() == listedBefore);  // handles only
            FUZZ_CHECK(receiver.reports == reportsBefore);
        }
        // Runs after every event of any kind, so a failure points at the event that caused it.
        checkInvariants(*worker, ledger, present);
    }
    // Each round queued one event and dispatched one, so nothing may be left over.
    FUZZ_CHECK(!worker->watcher->dispatchOne());
    // Releases the worker with its watcher and source while the endpoint can still take messages.
    // The caller's ledger then shows whatever was not closed.
    worker.reset();
}

}  // namespace

// Only IAPThread::run() asks for a source, and nothing here runs it.
std::unique_ptr<platform::DeviceEventSource> platform::createDeviceEventSource() {
    // Needed so that the program links. runEvents gives the watcher its ScriptedSource directly.
    return nullptr;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The fake backend keeps its state between calls. Without the reset, open failures set for one
    // input would carry over to the next and make results depend on their order.
    fake::reset();
    FuzzedDataProvider in(data, size);
    const UpdateTarget target = in.ConsumeBool() ? Dongle : Mouse;
    // Hid opens that fail for some paths: no permission, or gone already.
    std::set<std::string> unopenable;
    for (const auto& path : kPaths) {
        // Each path has a one in eight chance of failing to open. The choice holds for the whole
        // run, unlike refusedPaths, which changes between events.
        if (in.ConsumeIntegralInRange(0, 7) != 0) continue;
        fake::failOpen(path, in.ConsumeBool() ? EACCES : ENOENT);
        unopenable.insert(path);
    }

    // Lives outside runEvents, so that the checks below can look at it after the source is
    // destroyed.
    Ledger ledger;
    runEvents(in, target, ledger, unopenable);
    FUZZ_CHECK(fake::liveDevices() == 0);
    FUZZ_CHECK(ledger.openHandles.empty());
    FUZZ_CHECK(ledger.registrations.empty());
    return 0;
}
