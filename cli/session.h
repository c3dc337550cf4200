// One run of --list or --update: starts the workers the command needs, takes
// their notifications on a control::Receiver and turns them into console output
// and an exit code. Everything here runs on the thread that made the session,
// in its own Qt event loop; the workers only post to it, as to the dialog.
#pragma once

#include <QEventLoop>
#include <QTimer>
#include <memory>
#include <optional>

#include "cli/cli.h"
#include "cli/console_stream.h"
#include "cli/progress.h"
#include "control/interrupt.h"
#include "control/receiver.h"
#include "platform/version_data.h"
#include "update/restart_check.h"
#include "worker/iap_thread.h"

namespace cli {

// What --update writes besides a newer version. A device in its bootloader
// has no version to compare and is always written.
struct UpdateGuards {
    bool force = false;       // the version the device already runs
    bool allowOlder = false;  // an older version over a newer one
};

class Session {
public:
    // restartLimitMs: how long an updated device has to come back with its
    // new firmware.
    Session(const Streams& streams, const AnnouncedVersions& versions,
            int restartLimitMs = kRestartLimitMs);
    // Stops and joins the workers, as closing the dialog does: an update in
    // progress runs to its end first.
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    int list(bool json);
    int update(UpdateTarget target, UpdateGuards guards = {});

    static constexpr int kRestartLimitMs = update::kRestartLimitMs;

private:
    enum class Phase { Scanning, Updating, Verifying, Done };
    struct Slot {
        IAPThread* worker = nullptr;
        std::unique_ptr<Thread> thread;
        bool scanned = false;       // its start-up report has arrived
        bool accessDenied = false;  // it met a device it may not open
    };

    bool start(UpdateTarget target);
    void stopWorkers();
    int waitForScans();
    void onMessage(const PostedMessage& message);
    void onReport(const DeviceReport& report);
    void onResult(uintptr_t result);
    void onInterrupt();
    void onRestartTick();
    void onRestartVerdict(update::RestartCheck::Verdict verdict);
    void finish(int code);
    void say(const QString& line);
    void complain(const QString& line);

    Streams streams_;
    // All the session's output; outlives progress_, which writes to out_.
    ConsoleStream out_;
    ConsoleStream err_;
    AnnouncedVersions versions_;
    control::Receiver receiver_;  // outlives the workers, which post to it
    Slot slots_[2];
    QEventLoop loop_;
    Phase phase_ = Phase::Scanning;

    // The update in progress.
    UpdateTarget target_ = Mouse;
    uint16_t expectedVersion_ = 0;
    std::optional<ProgressPrinter> progress_;
    bool finishingSaid_ = false;
    // From the success result on: whether the device comes back.
    std::optional<update::RestartCheck> restart_;
    int restartLimitMs_;
    QTimer restartTimer_;

    control::InterruptWatch interrupt_;
};

}  // namespace cli
