// How close the four updates come to the pace the device sets. Each runs on a
// real worker against an emulated device in its bootloader with the USB
// full-speed timing model on: one output report accepted per 1 ms slot, each
// reply readable 1 ms after its frame.
//
//   limit = 1 ms per output report + 1 ms per reply the host waits for
//           + the fixed 10 ms pauses
//   ratio = wall / limit; target: at most 1.05 on an idle machine.
// cpu is the worker thread's CPU time during the update. The HID layer's
// writer thread and the emulated device are not counted in it.
// --detail adds the spread of the gaps between frames as the device took them.
#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "devices/device_tables.h"
#include "emulator/emu_bus.h"
#include "emulator/emu_device.h"
#include "update/image_store.h"
#include "worker/iap_thread.h"
#include "worker/notify.h"

namespace {

using Clock = std::chrono::steady_clock;

class Inbox : public NotifyReceiver {
public:
    Inbox() : endpoint_(*this) {}
    ~Inbox() override {
        endpoint_.detach();
        for (const auto& m : messages_) discardUndelivered(m);
    }
    NotifyWindow window() const { return endpoint_.window(); }

    void receive(const PostedMessage& message) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (message.message == WM_UPDATE_RESULT && !resultAt_) {
            resultAt_ = Clock::now();
            result_ = static_cast<int>(message.wParam);
        }
        if (message.message == WM_UPDATE_PROGRESS) ++progressPosts_;
        messages_.push_back(message);
        changed_.notify_all();
    }
    bool waitForReports(size_t count) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] {
            size_t n = 0;
            for (const auto& m : messages_) n += m.message == WM_THREAD_COMM;
            return n >= count;
        });
    }
    // The time the result arrived and its value.
    std::optional<Clock::time_point> waitForResult(int* result) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(120), [&] { return resultAt_.has_value(); });
        *result = result_;
        return resultAt_;
    }
    int progressPosts() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return progressPosts_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<PostedMessage> messages_;
    std::optional<Clock::time_point> resultAt_;
    int result_ = 0;
    int progressPosts_ = 0;
    NotifyEndpoint endpoint_;
};

double threadCpuSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

const SupportedDevice& bootloaderOf(UpdateTarget target, uint8_t dcduFamily) {
    const SupportedDevice* table = target == Mouse ? mouseTable : dongleTable;
    const uint8_t size = target == Mouse ? mouseTableSize : dongleTableSize;
    return *bootloaderRow(table, size, dcduFamily);
}

struct Outcome {
    bool ok = false;
    double wall = 0, limit = 0, cpu = 0;
};

// With --detail: how far apart the device accepted consecutive data frames.
void printFrameGaps(const emu::Recording& rec) {
    std::vector<double> gaps;
    const emu::ReceivedFrame* previous = nullptr;
    for (const auto& frame : rec.frames) {
        if (frame.mode != emu::Mode::Bootloader) continue;
        if (previous)
            gaps.push_back(
                std::chrono::duration<double, std::milli>(frame.acceptedAt - previous->acceptedAt)
                    .count());
        previous = &frame;
    }
    if (gaps.empty()) return;
    std::sort(gaps.begin(), gaps.end());
    std::printf("  frame gaps: median=%.3fms p90=%.3fms p99=%.3fms max=%.3fms\n",
                gaps[gaps.size() / 2], gaps[gaps.size() * 9 / 10], gaps[gaps.size() * 99 / 100],
                gaps.back());
}

bool detail = false;

Outcome runOne(const char* name, UpdateTarget target, uint8_t dcduFamily) {
    emu::Bus::instance().reset();
    emu::Scenario scenario;
    scenario.timingModel = true;
    scenario.newFirmwareVersion = 0x0200;
    for (int n = 1; n <= (dcduFamily ? 1 : 2); ++n) {
        const update::FirmwareImage image = update::lookupImage(target, dcduFamily, n);
        scenario.expectedImages.emplace_back(image.data, image.data + image.length);
    }
    Outcome outcome;
    auto device = std::make_unique<emu::EmulatedDevice>(
        emu::Bus::instance(), bootloaderOf(target, dcduFamily), 0x0100, scenario);
    device->connect();

    Inbox inbox;
    auto* worker = new IAPThread(inbox.window(), target);  // freed by its own thread
    Thread thread(worker);
    if (!thread.start() || !inbox.waitForReports(1)) {
        std::fprintf(stderr, "%s: worker did not start\n", name);
        return outcome;
    }
    clockid_t workerClock{};
    pthread_getcpuclockid(thread.handle, &workerClock);

    const double cpuBefore = threadCpuSeconds(workerClock);
    const Clock::time_point start = Clock::now();
    const bool queued = worker->EnterBootloader();
    int result = 0;
    const std::optional<Clock::time_point> end =
        queued ? inbox.waitForResult(&result) : std::nullopt;
    const double cpuAfter = threadCpuSeconds(workerClock);

    worker->stopRequested.store(1);
    thread.wait();

    const emu::Recording rec = device->recording();
    if (!end || result != kUpdateSucceeded || rec.firmwareUpdates != 1) {
        std::fprintf(stderr, "%s: update failed (result %d)\n", name, result);
        return outcome;
    }
    // Output reports and the replies waited for, as the device saw them.
    size_t reports = 0, dataFrames = 0;
    for (const auto& frame : rec.frames) reports += frame.mode == emu::Mode::Bootloader;
    for (const auto& image : rec.images) dataFrames += image.framesReceived;
    const size_t commands = reports - dataFrames;
    const size_t replies = (commands - 1) + (dcduFamily ? 0 : dataFrames);  // Finish: none
    const size_t pausesMs = dcduFamily ? 30 : 40;

    outcome.ok = true;
    outcome.wall = std::chrono::duration<double>(*end - start).count();
    outcome.limit = static_cast<double>(reports + replies + pausesMs) / 1000.0;
    outcome.cpu = cpuAfter - cpuBefore;
    std::printf("%s wall=%.3fs limit=%.3fs ratio=%.2f cpu=%.2fs\n", name, outcome.wall,
                outcome.limit, outcome.wall / outcome.limit, outcome.cpu);
    if (detail) printFrameGaps(rec);
    std::fflush(stdout);
    return outcome;
}

}  // namespace

int main(int argc, char** argv) {
    detail = argc > 1 && std::string(argv[1]) == "--detail";
    struct Case {
        const char* name;
        UpdateTarget target;
        uint8_t dcduFamily;
    };
    const Case cases[] = {
        {"dcdu-mouse", Mouse, 1},
        {"dcdu-dongle", Dongle, 1},
        {"23dg-mouse", Mouse, 0},
        {"23dg-dongle", Dongle, 0},
    };
    double worst = 0, wall = 0, limit = 0, cpu = 0;
    bool allOk = true;
    for (const Case& c : cases) {
        const Outcome o = runOne(c.name, c.target, c.dcduFamily);
        allOk = allOk && o.ok;
        if (!o.ok) continue;
        worst = std::max(worst, o.wall / o.limit);
        wall += o.wall;
        limit += o.limit;
        cpu += o.cpu;
    }
    emu::Bus::instance().reset();
    const bool within = allOk && worst <= 1.05;
    std::printf(
        "summary: %s wall=%.3fs limit=%.3fs worst-ratio=%.2f (target <= 1.05) cpu=%.2fs: %s\n",
        allOk ? "4 updates" : "some updates failed", wall, limit, worst, cpu,
        within ? "within target" : "OVER TARGET");
    return within ? 0 : 1;
}
