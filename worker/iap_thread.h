// The update worker of one target: its device list, request queue, watcher,
// ticker and the update procedures, all run on its own thread.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "devices/device_tables.h"
#include "devices/found_device.h"
#include "hid/hid_api.h"
#include "hid/node_lock.h"
#include "platform/counted_time.h"
#include "worker/messages.h"
#include "worker/notify.h"
#include "worker/thread.h"

class DeviceWatcher;
struct WatchedWorker;

// Why the worker's latest bootloader entry or update failed, as the update
// code described it.
struct WorkerFailure {
    // One line without a final stop, e.g. "Start: no reply after 5000 polls":
    // English, for the warning and debug lines.
    std::string text;
    // At the restart, after the success result: the device did not come
    // back as expected.
    bool atRestart = false;
    // The same line in the user's language, for the faces.
    std::string userText;
};

enum WorkerRequestCode : int32_t { ReleaseReport = 4, RunUpdate = 5 };

struct WorkerRequest {
    int32_t code = 0;
    std::unique_ptr<DeviceReport> report;  // only for ReleaseReport
    // RunUpdate: queued once the stop had been asked for, so never run.
    bool afterStop = false;
};

class IAPThread : public Runnable {
public:
    IAPThread(NotifyWindow notifyWindow, UpdateTarget target);
    ~IAPThread() override;

    void run() override;
    // One pass of the run loop: dispatch one pending device event, or carry
    // out one request, or wait until there is an event, a request or a stop.
    // Worker thread only.
    void pumpOnce();

    // Queueing. Callers: the worker's own thread, and the one thread that
    // stops and joins the worker (the dialog's, the command line's Session,
    // a test), which must not queue once it has asked for the stop. Any
    // other thread could race that stop and reach a freed worker.
    void queueReleaseReport(DeviceReport* report);  // takes ownership
    // An update queued before the stop holds the stopping worker until it
    // has its result; one queued after the stop is dropped.
    void queueUpdate();
    // Worker thread, from a running update that waits for its bootloader:
    // queues it again, still owed if the worker is stopping.
    void requeueUpdate();

    // Discovery (devices/scan.cpp). Worker thread, once, before the watcher.
    void scanDevices();
    // The lock of the only listed device's node (hid/node_lock.h), taken on
    // the calling thread; NotTried unless exactly one device is listed. The
    // faces take it before bootloader entry, to name another holder; a probe
    // releases it at once.
    hid::NodeLock lockDevice(hid::NodeLock::Tries tries = hid::NodeLock::Tries::Retry,
                             bool nameHolder = true);
    // Bootloader entry (update/bootloader_entry.cpp), on the UI thread of
    // the face that asked for it, holding `deviceLock`, the lock of the only
    // listed device's node (without it, entry takes it and fails when it is
    // held elsewhere). It switches that device only, takes the lock of its
    // bootloader on the same USB port and hands it to the queued update.
    // False also when another writer holds that bootloader (it switched the
    // device first): then *refused, when given, is that refusal and no
    // failure is reported.
    bool EnterBootloader(hid::NodeLock deviceLock, hid::NodeLock* refused = nullptr);
    bool EnterBootloader();
    // Update procedures (update/). Worker thread, from pumpOnce.
    void RunDcduUpdate();
    void Run23dgUpdate();

    // What its watcher uses of the worker (devices/watcher.h).
    WatchedWorker watched();

    // Number of records in foundDevices, under foundDevicesLock.
    size_t foundDeviceCount();

    // Why the latest bootloader entry or update failed: set before
    // EnterBootloader returns false or the failure result is posted, cleared
    // when either starts. Any thread.
    std::optional<WorkerFailure> lastFailure();
    void setLastFailure(std::optional<WorkerFailure> failure);

    // The USB port of the device the latest update switched to its
    // bootloader (DeviceReport::portPath): the only port whose bootloader
    // the update writes, and the one the restart check expects back; empty
    // when it has none. Set once, by EnterBootloader. Any thread.
    std::string updatedPort();
    void setUpdatedPort(const char* port);

    // Signalled by every queued request and by stopRequested; an idle worker
    // waits on it and on its watcher's events. Declared first: it outlives
    // the flag.
    platform::WakeEvent wakeup;
    StopFlag stopRequested{wakeup};
    std::atomic<uint8_t> busy{0};
    NotifyWindow notifyWindow;
    uint8_t target;

    std::mutex requestsLock;
    std::list<std::unique_ptr<WorkerRequest>> requests;

    std::mutex foundDevicesLock;
    std::list<std::unique_ptr<FoundDevice>> foundDevices;

    DelayRunThread* ticker = nullptr;
    std::unique_ptr<Thread> tickerThread;

    uint8_t deviceTableSize = 0;
    const SupportedDevice* deviceTable = nullptr;

    // Written by EnterBootloader before queueUpdate; the queue's lock hands
    // them to the worker.
    hid_device* activeDevice = nullptr;
    // The lock of the bootloader's node, taken by EnterBootloader where it
    // found it; from the queued update on, the worker's: its procedure holds
    // it until the result is posted.
    hid::NodeLock updateLock;
    uint8_t dcduFamily = 0;
    // The device ran its bootloader already when the update was asked for.
    std::atomic<bool> beganInBootloader{false};

    // How long the current update has waited for its bootloader to be
    // listed; bounds that wait (update/).
    std::optional<platform::CountedTime> bootloaderWait;

    // The worker's device-change watcher; created by run() after the scan.
    std::unique_ptr<DeviceWatcher> watcher;

protected:
    // Runs the procedure that dcduFamily selects; virtual so that a subclass
    // can stand in for the procedure and watch the queue alone.
    virtual void runUpdateProcedure();

private:
    void waitForWork();

    std::mutex failureLock_;
    std::optional<WorkerFailure> lastFailure_;
    std::string updatedPort_;  // under failureLock_
    void append(std::unique_ptr<WorkerRequest> request);
    // A RunUpdate queued before the stop is waiting in the queue.
    bool updateOwed();
    // The queueing rule above, checked where it can be: no other thread
    // queues once the stop is asked for and the loop runs.
    void checkQueueingThread() const;

    // Waits in a row that the watcher's descriptor ended with an error, and
    // whether its source is polled instead (waitForWork).
    int sourceFdErrors_ = 0;
    bool sourceFdFailed_ = false;
    // The thread of run(); unset until it starts.
    std::atomic<std::thread::id> loopThread_{};
};

// Set by each worker's construction; cleared by its destruction unless a
// newer worker of the target has taken the place meanwhile.
extern std::atomic<IAPThread*> currentMouseWorker;
extern std::atomic<IAPThread*> currentDongleWorker;

// Scope object of an update procedure: posts exactly one WM_UPDATE_RESULT
// when it goes out of scope, with 0xFF unless result was set to 1.
class UpdaterEnd {
public:
    UpdaterEnd(NotifyWindow notifyWindow, uint16_t target)
        : notifyWindow(std::move(notifyWindow)), target(target) {}
    virtual ~UpdaterEnd();
    UpdaterEnd(const UpdaterEnd&) = delete;
    UpdaterEnd& operator=(const UpdaterEnd&) = delete;

    NotifyWindow notifyWindow;
    uint8_t result = kUpdateFailed;
    uint16_t target;
};
