/*
 * Plays the HID backend in memory, so the layer above it can be tested without a device node. The
 * fake:: setters script one shared State under its mutex; the hidbackend calls act on that script
 * and record what they were given, and the getters hand back copies. One condition variable ties
 * the threads together: pushed input wakes readers, the end of a stall wakes writers, and a close
 * wakes waitForCloses. Input reaches only devices already open, so a test opens first and pushes
 * afterwards.
 */
#include "tests/hid/unit/fake_backend.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <thread>
#include <type_traits>

// One open of a path, with an input queue of its own. The handle is only a number, not a file
// descriptor.
struct hidbackend::Device {
    std::string path;
    int handle = -1;
    std::deque<std::vector<uint8_t>> input;
};

namespace fake {
namespace {

struct State {
    std::mutex lock;
    // Shared by stalled writers, waiting readers and waitForCloses; as their conditions differ,
    // changes go out with notify_all.
    std::condition_variable changed;
    std::vector<hidbackend::Entry> entries;
    std::map<std::string, int> openErrors;
    std::map<std::string, std::function<void()>> openHooks;
    std::map<int, Release> releases;
    std::set<hidbackend::Device*> live;
    unsigned initDelayMs = 0;
    bool stall = false;
    std::wstring writeError;
    std::wstring readError;
    std::wstring lastError = L"Success";
    int nextHandle = 100;
    int inits = 0, opens = 0, closes = 0, reads = 0, releaseQueries = 0, entered = 0;
    std::vector<std::string> opened;
    std::vector<std::vector<uint8_t>> written;
    std::vector<const void*> foreign;
};

State& state() {
    static State s;
    return s;
}

}  // namespace

// Clears the script and the records but keeps live devices, the last error and the handle counter,
// so handles go on rising from 100 across tests. A device opened earlier can still be closed
// properly, and that close counts in the new totals.
void reset() {
    State& s = state();
    std::lock_guard g(s.lock);
    s.entries.clear();
    s.openErrors.clear();
    s.openHooks.clear();
    s.releases.clear();
    s.initDelayMs = 0;
    s.stall = false;
    s.writeError.clear();
    s.readError.clear();
    s.inits = s.opens = s.closes = s.reads = s.releaseQueries = s.entered = 0;
    s.opened.clear();
    s.written.clear();
    s.foreign.clear();
}

void setEntries(std::vector<hidbackend::Entry> entries) {
    std::lock_guard g(state().lock);
    state().entries = std::move(entries);
}

void failOpen(const std::string& path, int error) {
    std::lock_guard g(state().lock);
    state().openErrors[path] = error;
}

void onOpen(const std::string& path, std::function<void()> hook) {
    std::lock_guard g(state().lock);
    state().openHooks[path] = std::move(hook);
}

void setInitDelayMs(unsigned ms) {
    std::lock_guard g(state().lock);
    state().initDelayMs = ms;
}

void setReleaseInfo(int handle, Release release) {
    std::lock_guard g(state().lock);
    state().releases[handle] = release;
}

// Each matching device gets its own copy of the report; with none open on the path it is dropped.
void pushInput(const std::string& path, std::vector<uint8_t> report) {
    State& s = state();
    std::lock_guard g(s.lock);
    for (hidbackend::Device* d : s.live) {
        if (d->path == path) d->input.push_back(report);
    }
    s.changed.notify_all();
}

void stallWrites(bool stall) {
    State& s = state();
    std::lock_guard g(s.lock);
    s.stall = stall;
    s.changed.notify_all();
}

void failWrites(const wchar_t* errorText) {
    std::lock_guard g(state().lock);
    state().writeError = errorText ? errorText : L"";
}

void failReads(const wchar_t* errorText) {
    std::lock_guard g(state().lock);
    state().readError = errorText ? errorText : L"";
}

#define FAKE_COUNTER(name, field)        \
    int name() {                         \
        std::lock_guard g(state().lock); \
        return state().field;            \
    }
FAKE_COUNTER(initCalls, inits)
FAKE_COUNTER(openCalls, opens)
FAKE_COUNTER(closeCalls, closes)
FAKE_COUNTER(readCalls, reads)
FAKE_COUNTER(releaseInfoCalls, releaseQueries)
FAKE_COUNTER(writesEntered, entered)
#undef FAKE_COUNTER

int liveDevices() {
    std::lock_guard g(state().lock);
    return static_cast<int>(state().live.size());
}

std::vector<std::string> openedPaths() {
    std::lock_guard g(state().lock);
    return state().opened;
}

std::vector<std::vector<uint8_t>> writes() {
    std::lock_guard g(state().lock);
    return state().written;
}

std::vector<const void*> foreignCloses() {
    std::lock_guard g(state().lock);
    return state().foreign;
}

// Counts closes since reset and returns at once if enough have happened. The wait gives up the
// lock, so close can run meanwhile.
bool waitForCloses(int count, unsigned timeoutMs) {
    State& s = state();
    std::unique_lock lk(s.lock);
    return s.changed.wait_for(lk, std::chrono::milliseconds(timeoutMs),
                              [&] { return s.closes >= count; });
}

}  // namespace fake

namespace hidbackend {

using fake::state;
using State = std::remove_reference_t<decltype(fake::state())>;

int init() {
    unsigned delay;
    {
        // The lock ends with this block, before the sleep, so a second thread can enter and be
        // counted meanwhile.
        std::lock_guard g(state().lock);
        ++state().inits;
        delay = state().initDelayMs;
    }
    // Widens the window in which a second thread could initialise again.
    if (delay) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    return 0;
}

int exit() {
    return 0;
}

// Zero for either ID matches any, so (0x3A1F, 0) gives all entries of that vendor, in the order
// the test set them.
std::vector<Entry> enumerate(uint16_t vendorId, uint16_t productId) {
    std::lock_guard g(state().lock);
    std::vector<Entry> result;
    for (const Entry& e : state().entries) {
        if ((vendorId == 0 || e.vendorId == vendorId) &&
            (productId == 0 || e.productId == productId)) {
            result.push_back(e);
        }
    }
    return result;
}

Device* open(const char* path, int* platformHandle, int* error) {
    std::function<void()> hook;
    {
        // The hook is copied and run with the lock released, since the mutex is not recursive and
        // a hook that calls a fake function would deadlock. Failures are looked up after it, so a
        // hook can still decide this open with failOpen.
        std::lock_guard g(state().lock);
        auto it = state().openHooks.find(path);
        if (it != state().openHooks.end()) hook = it->second;
    }
    if (hook) hook();
    State& s = state();
    std::lock_guard g(s.lock);
    // Failed opens are counted and listed too.
    ++s.opens;
    s.opened.push_back(path);
    auto failure = s.openErrors.find(path);
    if (failure != s.openErrors.end()) {
        *error = failure->second;
        *platformHandle = -1;
        return nullptr;
    }
    auto* d = new Device;
    d->path = path;
    d->handle = s.nextHandle++;
    s.live.insert(d);
    *platformHandle = d->handle;
    return d;
}

void close(Device* device) {
    State& s = state();
    std::lock_guard g(s.lock);
    ++s.closes;
    // Only a device found in live is deleted. Any other pointer, such as one already closed, is
    // recorded in foreign and never dereferenced.
    if (s.live.erase(device)) {
        delete device;
    } else {
        s.foreign.push_back(device);
    }
    s.changed.notify_all();
}

int write(Device*, const unsigned char* data, size_t length) {
    State& s = state();
    std::unique_lock lk(s.lock);
    // Counted before the wait, so writesEntered() shows a stalled write that writes() does not
    // hold yet.
    ++s.entered;
    s.changed.wait(lk, [&] { return !s.stall; });
    // Recorded before the failure check, so writes() holds failed writes as well.
    s.written.emplace_back(data, data + length);
    if (!s.writeError.empty()) {
        s.lastError = s.writeError;
        return -1;
    }
    return static_cast<int>(length);
}

int readTimeout(Device* device, unsigned char* data, size_t length, int milliseconds) {
    State& s = state();
    std::unique_lock lk(s.lock);
    ++s.reads;
    // Checked once, before waiting: failReads does not end a read already in progress.
    if (!s.readError.empty()) {
        s.lastError = s.readError;
        return -1;
    }
    auto ready = [&] { return !device->input.empty(); };
    // Negative waits without limit, zero only polls, and a timeout without input returns 0.
    if (milliseconds < 0) {
        s.changed.wait(lk, ready);
    } else if (!s.changed.wait_for(lk, std::chrono::milliseconds(milliseconds), ready)) {
        return 0;
    }
    std::vector<uint8_t> report = std::move(device->input.front());
    device->input.pop_front();
    // Each read uses up one whole report: reading 64 bytes into a buffer of 32 returns 32 and
    // drops the rest.
    size_t n = std::min(length, report.size());
    std::memcpy(data, report.data(), n);
    return static_cast<int>(n);
}

int sendFeatureReport(Device*, const unsigned char*, size_t) {
    return -1;
}
int getFeatureReport(Device*, unsigned char*, size_t) {
    return -1;
}
int getInputReport(Device*, unsigned char*, size_t) {
    return -1;
}
int getIndexedString(Device*, int, wchar_t*, size_t) {
    return -1;
}

const wchar_t* error(Device*) {
    // Returned storage lives as long as the state; tests read it at once.
    std::lock_guard g(state().lock);
    // One text serves all devices, and a later success does not replace it.
    return state().lastError.c_str();
}

std::string portPathOf(const char*, size_t) {
    return {};
}

// Fails for any path and leaves the claim holder untouched, so unlockNode has no lock to release.
int lockNode(const char*, int* error, std::optional<platform::ClaimHolder>*) {
    *error = ENOTSUP;
    return -1;
}

void unlockNode(int) {}

std::string portPath(int, const char*, size_t) {
    return {};
}

bool releaseInfo(int platformHandle, uint16_t* vendorId, uint16_t* productId,
                 uint16_t* releaseNumber) {
    std::lock_guard g(state().lock);
    // Queries for unknown handles count too; they return false and leave the outputs unwritten.
    ++state().releaseQueries;
    auto it = state().releases.find(platformHandle);
    if (it == state().releases.end()) return false;
    *vendorId = it->second.vendorId;
    *productId = it->second.productId;
    *releaseNumber = it->second.releaseNumber;
    return true;
}

}  // namespace hidbackend
