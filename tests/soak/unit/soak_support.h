// Shared by the hotplug soaks (tests/soak/unit, tests/soak/umockdev): the
// process's descriptors, threads and resident memory, a receiver that hands
// every report straight back as the dialog does, and the cycle loop that
// prints the figures and holds them flat.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "emulator/attachment.h"
#include "emulator/emu_device.h"
#include "tests/support/eventually.h"
#include "tests/support/process_figures.h"
#include "tests/support/worker/worker_runner.h"
#include "worker/iap_thread.h"
#include "worker/notify.h"

namespace soak {

using namespace std::chrono_literals;

// Under ThreadSanitizer resident memory also holds the sanitizer's shadow of
// every address the heap has touched and the history of every thread, which
// keep growing for hundreds of cycles without a leak; there only descriptors
// and threads are held flat, and resident memory is printed.
// A quarter of the cycles there too: its races show in the first cycles, and
// the long runs are the other builds' to make.
#ifdef __SANITIZE_THREAD__
inline constexpr bool kResidentMemoryHeldFlat = false;
inline constexpr int kCycleDivisor = 4;
#else
inline constexpr bool kResidentMemoryHeldFlat = true;
inline constexpr int kCycleDivisor = 1;
#endif

// What may come and go between two quiet moments without anything leaking.
// A leak of one descriptor, one thread or 4 KiB per cycle exceeds these.
struct Margins {
    int descriptors = 2;
    int threads = 1;
    long residentKiB = 4096;
};

// Counts the device reports of one worker, listed (present) or not, and
// hands each back to the worker. Nothing is kept, so the receiver itself does
// not grow over the cycles.
class HandBackReceiver : public NotifyReceiver {
public:
    struct Tally {
        size_t listed = 0;
        size_t unlisted = 0;
    };

    HandBackReceiver() : endpoint_(*this) {}
    ~HandBackReceiver() override {
        endpoint_.detach();
        for (const PostedMessage& message : pending_) discardUndelivered(message);
    }

    NotifyWindow window() const { return endpoint_.window(); }

    void receive(const PostedMessage& message) override {
        if (message.message != WM_THREAD_COMM || !message.lParam) return;
        auto* report = reinterpret_cast<DeviceReport*>(message.lParam);
        std::lock_guard<std::mutex> lock(mutex_);
        ++(report->present ? tally_.listed : tally_.unlisted);
        // Handed back later from the test's thread, as the dialog does from
        // its own: here it would queue on the worker inside the worker's post.
        pending_.push_back(message);
        changed_.notify_all();
    }

    Tally tally() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return tally_;
    }
    // Waits (bounded) until pred holds on the tally, handing reports back
    // meanwhile and once it holds.
    bool waitFor(const std::function<bool(const Tally&)>& pred,
                 std::chrono::milliseconds limit = 30s) {
        const auto until = std::chrono::steady_clock::now() + limit;
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            const bool held = pred(tally_);
            std::deque<PostedMessage> reports;
            reports.swap(pending_);
            lock.unlock();
            for (const PostedMessage& message : reports)
                handBackReport(reinterpret_cast<DeviceReport*>(message.lParam));
            if (held) return true;
            lock.lock();
            if (std::chrono::steady_clock::now() > until) return false;
            changed_.wait_for(lock, 5ms);
        }
    }
    // For WorkerRunner: the worker's start-up report.
    bool waitForCount(uint32_t, size_t count, std::chrono::milliseconds limit) {
        return waitFor([&](const Tally& t) { return t.listed + t.unlisted >= count; }, limit);
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    Tally tally_;
    std::deque<PostedMessage> pending_;
    NotifyEndpoint endpoint_;
};

// Runs `warmUp` cycles, takes the baseline, runs `cycles` more and prints the
// figures at the start, every 100 cycles and at the end; each set of figures
// must stay within the margins of the baseline. A cycle returns false when it
// has failed (its own assertions say why), which ends the soak.
// `settle` gives back what the attachment lets go of asynchronously; the
// figures are taken once they are within the margins, or after a bounded
// wait, so a descriptor that is only late is not taken for a leak.
inline void runCycles(const char* name, int warmUp, int cycles, const Margins& margins,
                      const std::function<void()>& settle,
                      const std::function<bool(int cycle)>& cycle) {
    int done = 0;
    for (; done < warmUp; ++done)
        if (!cycle(done)) return;
    settle();
    const ProcessFigures start = measureProcess();
    const std::string startDescriptors = describeDescriptors();
    auto within = [&](const ProcessFigures& f) {
        return f.descriptors <= start.descriptors + margins.descriptors &&
               f.threads <= start.threads + margins.threads &&
               (!kResidentMemoryHeldFlat ||
                f.residentKiB <= start.residentKiB + margins.residentKiB);
    };
    auto print = [&](const char* when, int n, const ProcessFigures& f) {
        std::printf("[ soak     ] %s %s %4d cycles: %d descriptors, %d threads, %ld KiB resident\n",
                    name, when, n, f.descriptors, f.threads, f.residentKiB);
        std::fflush(stdout);
    };
    auto check = [&](int n, const ProcessFigures& f) {
        EXPECT_LE(f.descriptors, start.descriptors + margins.descriptors)
            << "after " << n << "; at the start:\n"
            << startDescriptors << "now:\n"
            << describeDescriptors();
        EXPECT_LE(f.threads, start.threads + margins.threads) << "after " << n;
        if (kResidentMemoryHeldFlat) {
            EXPECT_LE(f.residentKiB, start.residentKiB + margins.residentKiB) << "after " << n;
        }
    };
    print("start", 0, start);
    for (int n = 1; n <= cycles; ++n) {
        if (!cycle(done++)) {
            ADD_FAILURE() << name << ": cycle " << n << " failed";
            return;
        }
        if (n % 100 == 0 || n == cycles) {
            ProcessFigures f;
            eventually([&] {
                settle();
                f = measureProcess();
                return within(f);
            });
            print(n == cycles ? "end  " : "after", n, f);
            check(n, f);
        }
    }
}

// The mouse (DCDU, normal mode) and the dongle (23DG, normal mode) plugged
// and unplugged together `cycles` times (fewer under ThreadSanitizer, see
// kCycleDivisor) on `attachment`, each followed by its
// target's worker running on its own thread as in the product. Every cycle
// must list each device once and unlist it once.
inline void soakMouseAndDongle(emu::Attachment& attachment, const char* name, int warmUp,
                               int cycles, const Margins& margins = {}) {
    struct Side {
        UpdateTarget target;
        uint8_t row;
        HandBackReceiver receiver;
        std::unique_ptr<emu::EmulatedDevice> device;
        WorkerRunner runner;  // stops the worker before the device and receiver go
        HandBackReceiver::Tally start;
    };
    Side sides[2];
    sides[0].target = Mouse;
    sides[0].row = 0;  // DCDU, normal mode
    sides[1].target = Dongle;
    sides[1].row = 2;  // 23DG, normal mode
    for (Side& side : sides) {
        side.device =
            std::make_unique<emu::EmulatedDevice>(attachment, side.target, side.row, 0x0101);
        ASSERT_EQ(side.device->currentIdentity().inBootloader, 0);
        side.runner.start(new IAPThread(side.receiver.window(), side.target), side.receiver, 30s);
        side.start = side.receiver.tally();
    }

    // Waits until every side has reported n listings (or n unlistings).
    auto reached = [&](size_t HandBackReceiver::Tally::*count, size_t n, const char* what) {
        for (Side& side : sides) {
            const bool held = side.receiver.waitFor(
                [&](const auto& t) { return t.*count >= side.start.*count + n; });
            EXPECT_TRUE(held) << "target " << side.target << " not " << what << " in cycle " << n;
            if (!held) return false;
        }
        return true;
    };
    runCycles(
        name, warmUp, cycles / kCycleDivisor, margins, [&] { attachment.releaseUnplugged(); },
        [&](int cycle) {
            const size_t n = static_cast<size_t>(cycle) + 1;
            for (Side& side : sides) side.device->connect();
            if (!reached(&HandBackReceiver::Tally::listed, n, "listed")) return false;
            for (Side& side : sides) side.device->disconnect();
            if (!reached(&HandBackReceiver::Tally::unlisted, n, "unlisted")) return false;
            for (Side& side : sides) {
                const auto t = side.receiver.tally();
                EXPECT_EQ(t.listed, side.start.listed + n) << "target " << side.target;
                EXPECT_EQ(t.unlisted, side.start.unlisted + n) << "target " << side.target;
                EXPECT_EQ(side.runner.worker->foundDeviceCount(), 0u) << "target " << side.target;
                if (t.listed != side.start.listed + n || t.unlisted != side.start.unlisted + n)
                    return false;
            }
            return true;
        });
}

}  // namespace soak
