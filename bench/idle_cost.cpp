// What the updater costs while it sits idle, and how fast an idle worker
// still picks up work. The product's dialog and workers run offscreen over an
// emulated mouse and dongle.
//
//   idle:   nothing happens for --idle seconds (default 20); context switches
//           of every thread of the process (/proc/self/task/*/status) and
//           the process's CPU time (getrusage) over that window.
//           Targets: at most 5 switches/s, at most 0.1 % of a core.
//   pickup-request: queueUpdate on an idle worker until the worker runs the
//           request (a probe worker records when its procedure starts).
//   pickup-event:   an emulated mouse plugged in until the mouse worker's
//           watcher opens it (hid_open_path, wrapped at link time).
//           Targets: p99 of both within 1 ms.
//
//   idle_cost [--idle seconds] [--detail] [--foreign-sockets N] [--held]
// --detail adds the spread of both pick-up times.
// --foreign-sockets N: a child process holds N Unix sockets bound in the
//   abstract namespace meanwhile, as a user with many connections (or one
//   squatting) does: the idle cost must not grow with them.
// --held: the mouse's node is locked by another program, so its row waits
//   and re-probes the node.
#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/zorvik_updater_app.h"
#include "emulator/emu_bus.h"
#include "emulator/emu_device.h"
#include "hid/hid_api.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// What the probes saw, under probeLock. The measuring thread sleeps on
// `seen` rather than spinning, so it leaves the cores to the workers.
std::mutex probeLock;
std::condition_variable seen;
int64_t requestTakenAt = 0;  // a probe's procedure started: the request was picked up
std::string probedPath;
int64_t pathOpenedAt = 0;  // a worker opened probedPath: the arrival was picked up

void note(int64_t& slot, int64_t at) {
    {
        std::lock_guard<std::mutex> lock(probeLock);
        if (slot == 0) slot = at;
    }
    seen.notify_all();
}

// The first time noted in slot since it was cleared, or 0 after 5 s.
int64_t awaitNoted(const int64_t& slot) {
    std::unique_lock<std::mutex> lock(probeLock);
    seen.wait_for(lock, std::chrono::seconds(5), [&] { return slot != 0; });
    return slot;
}

void clearNoted(int64_t& slot) {
    std::lock_guard<std::mutex> lock(probeLock);
    slot = 0;
}

int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

// The product's worker; only its update procedure is replaced by a probe.
class ProbeWorker : public IAPThread {
public:
    using IAPThread::IAPThread;

protected:
    void runUpdateProcedure() override { note(requestTakenAt, nowNs()); }
};

std::atomic<ProbeWorker*> mouseProbe{nullptr};

// Voluntary plus involuntary context switches of every thread of the process.
long long contextSwitches() {
    long long total = 0;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return -1;
    while (dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.') continue;
        std::ifstream status(std::string("/proc/self/task/") + entry->d_name + "/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
                line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                total += std::atoll(line.c_str() + line.find(':') + 1);
    }
    closedir(tasks);
    return total;
}

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double quantileMs(std::vector<int64_t> ns, int percent) {
    if (ns.empty()) return -1;
    std::sort(ns.begin(), ns.end());
    return static_cast<double>(ns[std::min(ns.size() - 1, ns.size() * percent / 100)]) / 1e6;
}

bool detail = false;

void printSpread(const char* name, const std::vector<int64_t>& ns) {
    if (!detail) return;
    std::printf("  %s: median=%.3fms p90=%.3fms p99=%.3fms max=%.3fms n=%zu\n", name,
                quantileMs(ns, 50), quantileMs(ns, 90), quantileMs(ns, 99), quantileMs(ns, 100),
                ns.size());
}

// Spreads samples so that each finds its worker asleep again.
void pause(int sample) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5 + (sample * 7) % 11));
}

std::vector<int64_t> requestPickups(ProbeWorker& worker, int samples) {
    std::vector<int64_t> out;
    for (int i = 0; i < samples; ++i) {
        pause(i);
        clearNoted(requestTakenAt);
        const int64_t asked = nowNs();
        worker.queueUpdate();
        const int64_t taken = awaitNoted(requestTakenAt);
        if (taken == 0) return {};
        out.push_back(taken - asked);
    }
    return out;
}

std::vector<int64_t> eventPickups(ProbeWorker& worker, int samples) {
    std::vector<int64_t> out;
    emu::Bus& bus = emu::Bus::instance();
    // Another mouse of a different row, so it is told apart from the first.
    emu::EmulatedDevice extra(bus, Mouse, 1, 0x0777);
    for (int i = 0; i < samples; ++i) {
        pause(i);
        {
            std::lock_guard<std::mutex> lock(probeLock);
            probedPath = bus.nextPath();
            pathOpenedAt = 0;
        }
        const int64_t plugged = nowNs();
        extra.connect();
        const int64_t opened = awaitNoted(pathOpenedAt);
        if (opened == 0) return {};
        out.push_back(opened - plugged);
        // Listed before it leaves, so each removal finds its record.
        const auto listed = Clock::now() + 5s;
        while (worker.foundDeviceCount() < 2 && Clock::now() < listed)
            std::this_thread::sleep_for(1ms);
        extra.disconnect();
        while (worker.foundDeviceCount() > 1 && Clock::now() < listed + 5s)
            std::this_thread::sleep_for(1ms);
    }
    return out;
}

}  // namespace

extern "C" {
hid_device* __real_hid_open_path(const char* path);
hid_device* __wrap_hid_open_path(const char* path) {
    const int64_t at = nowNs();
    bool probed;
    {
        std::lock_guard<std::mutex> lock(probeLock);
        probed = path && probedPath == path;
    }
    if (probed) note(pathOpenedAt, at);
    return __real_hid_open_path(path);
}
}

// A child that binds `count` Unix sockets in the abstract namespace and waits
// to be killed; its pid, or -1.
pid_t bindForeignSockets(int first, int count) {
    int ready[2];
    if (::pipe(ready) != 0) return -1;
    const pid_t child = ::fork();
    if (child != 0) {
        ::close(ready[1]);
        char byte = 0;
        const bool held = ::read(ready[0], &byte, 1) == 1 && byte == 'y';
        ::close(ready[0]);
        if (!held && child > 0) ::waitpid(child, nullptr, 0);
        return held ? child : -1;
    }
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    bool held = ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
    for (int i = first; held && i < first + count; ++i) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const int length = std::snprintf(address.sun_path + 1, sizeof address.sun_path - 1,
                                         "idle-cost-%d-%d", static_cast<int>(::getppid()), i);
        held = fd >= 0 &&
               ::bind(fd, reinterpret_cast<sockaddr*>(&address),
                      static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length)) == 0;
    }
    const char byte = held ? 'y' : 'n';
    [[maybe_unused]] const ssize_t written = ::write(ready[1], &byte, 1);
    if (!held) ::_exit(1);
    ::pause();
    ::_exit(0);
}

// `count` foreign sockets, in as many children as the descriptor limit
// needs; empty when they cannot be had.
std::vector<pid_t> holdForeignSockets(int count) {
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    const int each = static_cast<int>(std::min<rlim_t>(limit.rlim_max, 1 << 20)) - 64;
    std::vector<pid_t> children;
    for (int first = 0; first < count && each > 0; first += each) {
        const pid_t child = bindForeignSockets(first, std::min(each, count - first));
        if (child < 0) {
            for (const pid_t c : children) {
                ::kill(c, SIGKILL);
                ::waitpid(c, nullptr, 0);
            }
            return {};
        }
        children.push_back(child);
    }
    return children;
}

int main(int argc, char** argv) {
    int idleSeconds = 20;
    int foreignSockets = 0;
    bool held = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--detail") == 0) detail = true;
        if (std::strcmp(argv[i], "--idle") == 0 && i + 1 < argc) idleSeconds = std::atoi(argv[++i]);
        if (std::strcmp(argv[i], "--foreign-sockets") == 0 && i + 1 < argc)
            foreignSockets = std::atoi(argv[++i]);
        if (std::strcmp(argv[i], "--held") == 0) held = true;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Before any thread is started: the child only binds and waits.
    const std::vector<pid_t> sockets =
        foreignSockets > 0 ? holdForeignSockets(foreignSockets) : std::vector<pid_t>{};
    if (foreignSockets > 0 && sockets.empty()) {
        std::fprintf(stderr, "idle_cost: could not hold %d foreign sockets\n", foreignSockets);
        return 1;
    }

    emu::Bus& bus = emu::Bus::instance();
    emu::EmulatedDevice mouse(bus, Mouse, 0, 0x1010);
    emu::EmulatedDevice dongle(bus, Dongle, 0, 0x0120);
    mouse.connect();
    dongle.connect();
    if (held) {
        platform::ClaimHolder other;
        other.pid = 1;
        other.program = "fwupd";
        bus.holdLockElsewhere(mouse.mainPath(), other);
    }

    CZorvikUpdaterApp app(argc, argv);
    app.workerFactory = [](NotifyWindow window, UpdateTarget target) -> IAPThread* {
        auto* worker = new ProbeWorker(std::move(window), target);
        if (target == Mouse) mouseProbe.store(worker);
        return worker;
    };

    bool ok = false;
    std::thread measurer;
    app.onDialogCreated = [&](CZorvikUpdaterDlg& dialog) {
        measurer = std::thread([&] {
            // Let the start-up reports and the first paint settle.
            std::this_thread::sleep_for(2s);
            const auto wallBefore = Clock::now();
            const long long switchesBefore = contextSwitches();
            const double cpuBefore = cpuSeconds();
            std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
            const long long switches = contextSwitches() - switchesBefore;
            const double cpu = cpuSeconds() - cpuBefore;
            const double wall = std::chrono::duration<double>(Clock::now() - wallBefore).count();

            ProbeWorker* worker = mouseProbe.load();
            const auto requests = worker ? requestPickups(*worker, 500) : std::vector<int64_t>{};
            const auto events = worker ? eventPickups(*worker, 200) : std::vector<int64_t>{};
            ok = !requests.empty() && !events.empty();
            std::printf(
                "idle foreign-sockets=%d held=%s wall=%.1fs cpu=%.3f%% switches=%.2f/s "
                "pickup-request-p99=%.3fms pickup-event-p99=%.3fms\n",
                foreignSockets, held ? "yes" : "no", wall, 100.0 * cpu / wall,
                static_cast<double>(switches) / wall, quantileMs(requests, 99),
                quantileMs(events, 99));
            printSpread("pickup-request", requests);
            printSpread("pickup-event", events);
            std::fflush(stdout);
            QMetaObject::invokeMethod(
                &dialog, [&dialog] { dialog.OnClose(); }, Qt::QueuedConnection);
        });
    };
    app.InitInstance();
    if (measurer.joinable()) measurer.join();
    for (const pid_t child : sockets) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    if (!ok) std::fprintf(stderr, "idle_cost: a pick-up was never seen\n");
    return ok ? 0 : 1;
}
