/*
 * Carries a --list or --update run from starting the workers to the exit code. list() and update()
 * start workers and then block in loop_, where onMessage() receives what the workers post and
 * records it in slots_. phase_ decides what a post, a timer tick or an interrupt means: it goes
 * from Scanning to Updating to Verifying, and ends at Done. An update locks the device, compares
 * versions, enters the bootloader, waits for the result and then lets restart_ judge whether the
 * device came back. finish() stops the loop, and its code becomes the return value.
 */
#include "cli/session.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "cli/device_list.h"
#include "cli/verbose.h"
#include "control/targets.h"
#include "control/texts.h"
#include "control/translations.h"
#include "control/workers.h"

namespace cli {

namespace {

using control::translated;

// The failure sentence, with the step and cause when the worker knows them.
QString failureLine(UpdateTarget target, IAPThread& worker) {
    // The worker's own cause is preferred; without one the general failure sentence for the target
    // is used.
    if (const std::optional<WorkerFailure> failure = worker.lastFailure())
        return translated(texts::cli::of(target).failedBecause)
            .arg(control::plainText(QString::fromStdString(failure->userText)));
    return translated(texts::of(target).failure);
}

// What a device runs, for the debug lines, which stay English.
QString runningText(bool inBootloader, uint16_t firmwareVersion) {
    return inBootloader ? QStringLiteral("in bootloader")
                        : QStringLiteral("firmware %1").arg(hex4(firmwareVersion));
}

// The node's lock of the worker's only device. A node gone between the
// scan and the lock was most likely switched by another updater: its
// bootloader, once listed on the same port, tells who (its lock held).
// NotTried when no device is listed (again) within the wait.
hid::NodeLock lockListedDevice(IAPThread& worker) {
    constexpr int kGoneWaitMs = 3000;
    hid::NodeLock lock = worker.lockDevice();
    bool gone = false;
    // At most 300 tries, 10 ms apart. gone stays set once ENOENT was seen, so a later NotTried,
    // while the device is between two nodes, keeps the wait going. Without an ENOENT the first
    // answer is final and nothing is slept.
    for (int waited = 0; waited < kGoneWaitMs; waited += 10) {
        gone =
            gone || (lock.state() == hid::NodeLock::State::Failed && lock.errorNumber() == ENOENT);
        if (!gone || lock.state() == hid::NodeLock::State::Held ||
            lock.state() == hid::NodeLock::State::HeldElsewhere)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        lock = worker.lockDevice();
    }
    return lock;
}

}  // namespace

Session::Session(const Streams& streams, const AnnouncedVersions& versions, int restartLimitMs)
    : streams_(streams),
      out_(streams.out),
      err_(streams.err),
      versions_(versions),
      receiver_([this](const PostedMessage& message) { onMessage(message); }),
      restartLimitMs_(restartLimitMs),
      interrupt_([this] { onInterrupt(); }) {
    QObject::connect(&restartTimer_, &QTimer::timeout, [this] { onRestartTick(); });
}

Session::~Session() {
    // Done in the destructor's body, while receiver_ and the other members that the workers' posts
    // lead to still exist.
    stopWorkers();
}

bool Session::start(UpdateTarget target) {
    // The slot index is the target's value. A slot whose target was not started has no worker,
    // which the scan checks rely on.
    Slot& slot = slots_[target];
    if (control::startWorker({}, receiver_.window(), target, slot.worker, slot.thread)) return true;
    complain(translated(texts::cli::of(target).cannotStartWorker));
    return false;
}

void Session::stopWorkers() {
    for (Slot& slot : slots_) control::stopWorker(slot.worker, slot.thread);
    // What they posted and nobody handled can no longer be handed back.
    receiver_.discardPending();
}

// Returns kOk once each started worker has reported, or the code given to finish() when an
// interrupt comes first. Slots without a worker are passed over, so an update waits for one scan
// and a list for two.
int Session::waitForScans() {
    phase_ = Phase::Scanning;
    const auto allScanned = [this] {
        for (const Slot& slot : slots_)
            if (slot.worker && !slot.scanned) return false;
        return true;
    };
    // With no report outstanding, nothing would end the loop.
    if (allScanned()) return kOk;
    return loop_.exec();
}

int Session::list(bool json) {
    // If the second worker fails to start, the first is still running; the destructor stops it.
    if (!start(Mouse) || !start(Dongle)) return kExitUpdateFailed;
    if (const int code = waitForScans(); code != kOk) return code;

    std::vector<ListedDevice> devices;
    for (Slot& slot : slots_) {
        std::vector<ListedDevice> listed = listedDevices(*slot.worker, versions_);
        std::vector<ListedDevice> refused;
        // The bus is searched again only for a target whose worker met a refusal. These rows
        // follow the same target's openable ones.
        if (slot.accessDenied) refused = refusedDevices(*slot.worker, listed, versions_);
        devices.insert(devices.end(), listed.begin(), listed.end());
        devices.insert(devices.end(), refused.begin(), refused.end());
    }

    if (json) {
        // Printed even when there are no devices, so a script still gets a valid, empty array.
        out_.write(jsonArray(devices));
    } else {
        for (const ListedDevice& device : devices) say(textLine(device));
    }

    // One device that can be opened is enough for kOk, even beside a refused one. Refused devices
    // alone give kAccessDenied, and an empty list gives kNoDevice.
    bool anyOpen = false;
    for (const ListedDevice& device : devices) anyOpen = anyOpen || !device.accessDenied;
    if (anyOpen) return kOk;
    if (!devices.empty()) return kAccessDenied;
    if (!json) complain(translated(texts::cli::kNothingFound));
    return kNoDevice;
}

int Session::update(UpdateTarget target, UpdateGuards guards) {
    target_ = target;
    const QString name = control::targetKeyword(target);
    const texts::cli::TargetTexts& lines = texts::cli::of(target);
    if (!start(target)) return kExitUpdateFailed;
    if (const int code = waitForScans(); code != kOk) return code;

    Slot& slot = slots_[target];
    // The update buttons' rule: with two of a kind it is unclear which one
    // would be written.
    if (slot.worker->foundDeviceCount() > 1) {
        complain(translated(texts::of(target).refusal));
        return kRefused;
    }
    // Before anything else is said of the device: while another process
    // talks to it, what it shows is that conversation's. Held from here until
    // the switch frame; bootloader entry hands its bootloader's to the worker.
    hid::NodeLock lock = lockListedDevice(*slot.worker);
    switch (lock.state()) {
        case hid::NodeLock::State::Held:
            break;
        case hid::NodeLock::State::HeldElsewhere:
            complain(control::claimedElsewhereText(target, lock.holder(), ::getuid()));
            return kClaimed;
        case hid::NodeLock::State::NotTried:  // none listed: said below
            break;
        case hid::NodeLock::State::Failed:
            complain(translated(texts::of(target).cannotClaim)
                         .arg(control::plainText(QString::fromStdString(lock.error()))));
            return kExitUpdateFailed;
    }
    const std::vector<ListedDevice> listed = listedDevices(*slot.worker, versions_);
    if (listed.empty()) {
        // Tells a device that is present but closed to this user from one that is absent; the flag
        // was set by a message or a report during the scan.
        if (slot.accessDenied) {
            complain(control::withUdevRule(translated(texts::cli::kPermission)));
            return kAccessDenied;
        }
        complain(translated(lines.notFound));
        return kNoDevice;
    }
    const ListedDevice& device = listed.front();
    expectedVersion_ = device.newVersion;
    qCDebug(lcZorvikDebug).noquote()
        << QStringLiteral("%1 %2:%3: %4, carried firmware %5")
               .arg(name, hex4(device.vendorId), hex4(device.productId),
                    runningText(device.inBootloader, device.firmwareVersion),
                    hex4(expectedVersion_));
    // In the bootloader there is no running version to compare, so neither guard applies and the
    // write goes ahead. Otherwise, with 1016 carried, a device at 1010 is updated, one at 1016
    // needs force and one at 1020 needs allowOlder; neither flag stands in for the other.
    if (!device.inBootloader) {
        if (device.firmwareVersion == expectedVersion_ && !guards.force) {
            say(translated(lines.alreadyRuns).arg(hex4(expectedVersion_)));
            return kOk;
        }
        if (device.firmwareVersion > expectedVersion_ && !guards.allowOlder) {
            complain(translated(lines.deviceNewer)
                         .arg(hex4(device.firmwareVersion), hex4(expectedVersion_)));
            return kDeviceNewer;
        }
    }
    if (device.inBootloader) {
        say(translated(lines.updatingInBootloader)
                .arg(hex4(device.vendorId), hex4(device.productId), hex4(expectedVersion_)));
    } else {
        say(translated(lines.updating)
                .arg(hex4(device.vendorId), hex4(device.productId), hex4(device.firmwareVersion),
                     hex4(expectedVersion_)));
    }

    // Phase and printer are set before the worker is told to go on: progress and results are
    // dropped in other phases, and the handlers use progress_ without checking it.
    phase_ = Phase::Updating;
    progress_.emplace(out_, streams_.outIsTerminal, translated(lines.progressLabel));
    // Blocks until the bootloader is there or entry gave up, as the button does.
    hid::NodeLock refused;
    // The lock is moved away here and must not be used afterwards. On failure, refused shows
    // whether another process holds the device, which gives kClaimed instead of a failed update.
    if (!slot.worker->EnterBootloader(std::move(lock), &refused)) {
        // Set directly, since loop_ is not running yet and the code is returned from here.
        phase_ = Phase::Done;
        if (refused.state() == hid::NodeLock::State::HeldElsewhere) {
            progress_->breakLine();
            complain(control::claimedElsewhereText(target, refused.holder(), ::getuid()));
            return kClaimed;
        }
        complain(translated(lines.noBootloader));
        complain(failureLine(target, *slot.worker));
        return kExitUpdateFailed;
    }
    return loop_.exec();
}

// Runs on the thread that made the session, through the receiver's event loop, so slots_ and
// phase_ need no lock.
void Session::onMessage(const PostedMessage& message) {
    switch (message.message) {
        case WM_THREAD_COMM: {
            auto* report = reinterpret_cast<DeviceReport*>(message.lParam);
            if (message.wParam != 1 || !report) return;
            // Copied first because the report is given back on the next line and must not be read
            // after that.
            const DeviceReport copy = *report;
            handBackReport(report);
            // The target becomes an index into slots_, so a value outside the known targets is
            // dropped before it is used.
            if (control::isTarget(copy.target)) onReport(copy);
            break;
        }
        case WM_ACCESS_DENIED:
            if (control::isTarget(message.wParam)) slots_[message.wParam].accessDenied = true;
            break;
        case WM_DESCRIPTION_FAILED:
            complain(translated(texts::kDescriptionFailed));
            break;
        case WM_UPDATE_PROGRESS:
            if (phase_ == Phase::Updating && message.wParam == target_)
                progress_->show(static_cast<int>(message.lParam));
            break;
        // The parameters are swapped compared with progress: here lParam names the target and
        // wParam carries the result.
        case WM_UPDATE_RESULT:
            if (phase_ == Phase::Updating && static_cast<uintptr_t>(message.lParam) == target_)
                onResult(message.wParam);
            break;
        default:
            break;
    }
}

void Session::onReport(const DeviceReport& report) {
    qCDebug(lcZorvikDebug).noquote()
        << QStringLiteral("%1 report: %2")
               .arg(control::targetKeyword(static_cast<UpdateTarget>(report.target)),
                    report.present ? runningText(report.inBootloader, report.firmwareVersion)
                                   : QStringLiteral("none present"));
    Slot& slot = slots_[report.target];
    if (report.accessDenied) slot.accessDenied = true;
    // Remembered before the flag is set, so that just a worker's first report can complete the
    // scan.
    const bool firstReport = !slot.scanned;
    slot.scanned = true;

    if (phase_ == Phase::Scanning && firstReport) {
        bool all = true;
        for (const Slot& s : slots_) all = all && (!s.worker || s.scanned);
        if (all) loop_.exit(kOk);
        return;
    }
    // While the write runs, a report changes no more than the slot's flags; the device changing
    // modes is part of the update. Once verifying, each report goes to restart_.
    if (phase_ != Phase::Verifying) return;
    onRestartVerdict(restart_->onReport(report));
}

void Session::onResult(uintptr_t result) {
    progress_->breakLine();
    if (result != kUpdateSucceeded) {
        // Set before the result was posted.
        complain(failureLine(target_, *slots_[target_].worker));
        finish(kExitUpdateFailed);
        return;
    }
    say(translated(texts::cli::of(target_).written));
    // From here a second result is ignored, reports count towards the verdict and an interrupt
    // ends the run.
    phase_ = Phase::Verifying;
    // The device written, known by its port (set before the result was posted).
    restart_.emplace(target_, expectedVersion_, slots_[target_].worker->updatedPort(),
                     restartLimitMs_);
    // The ticks bring restart_ to a verdict even if the device sends no further report.
    restartTimer_.start(restart_->tickMs());
}

void Session::onRestartTick() {
    if (phase_ == Phase::Verifying) onRestartVerdict(restart_->onTick());
}

// Reached from both reports and ticks. Waiting leaves the timer running and Verified ends with
// kOk; the other verdicts print their reason and share kNotVerified below, because the write
// itself succeeded.
void Session::onRestartVerdict(update::RestartCheck::Verdict verdict) {
    using Verdict = update::RestartCheck::Verdict;
    const texts::cli::TargetTexts& lines = texts::cli::of(target_);
    switch (verdict) {
        case Verdict::Waiting:
            return;
        case Verdict::Verified:
            say(translated(lines.updated).arg(hex4(restart_->seenVersion())));
            finish(kOk);
            return;
        case Verdict::OtherVersion:
            complain(translated(lines.otherVersion)
                         .arg(hex4(restart_->seenVersion()), hex4(expectedVersion_)));
            break;
        case Verdict::InBootloader:
            complain(translated(lines.backInBootloader).arg(hex4(expectedVersion_)));
            break;
        case Verdict::Indistinct:
            complain(translated(lines.failedBecause)
                         .arg(QString::fromStdString(update::describe(
                             restart_->failure(verdict), update::userTextLookup()))));
            break;
        case Verdict::NotBack: {
            // The number alone fills the sentence, so that the unit is translated too.
            const update::LimitAmount limit = update::limitAmount(restartLimitMs_);
            complain(translated(limit.seconds ? lines.notBackSeconds : lines.notBackMilliseconds)
                         .arg(limit.count));
            break;
        }
    }
    finish(kNotVerified);
}

void Session::onInterrupt() {
    if (phase_ == Phase::Done) return;
    if (phase_ == Phase::Updating) {
        // Stopping now could leave the device without firmware: the write
        // goes on, as when the window is closed during an update.
        if (finishingSaid_) return;
        finishingSaid_ = true;
        // Clearing the bar's line also takes away the ^C the terminal echoed.
        progress_->clearLine();
        say(translated(texts::cli::of(target_).finishing));
        return;
    }
    // progress_ is empty while scanning. When verifying, the firmware is already written, so
    // stopping gives up just the check.
    if (progress_) progress_->breakLine();
    complain(translated(texts::cli::kInterrupted));
    finish(kInterrupted);
}

void Session::finish(int code) {
    // Set before the loop ends, so that a message, tick or interrupt still delivered finds the run
    // over and cannot replace the exit code.
    phase_ = Phase::Done;
    restartTimer_.stop();
    loop_.exit(code);
}

void Session::say(const QString& line) {
    out_.line(line);
}

void Session::complain(const QString& line) {
    err_.error(line);
}

}  // namespace cli
