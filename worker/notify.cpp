/*
 * Passes messages from workers to a receiver through a channel shared by the endpoint and its
 * window handles. The channel lives while a handle remains. A late post therefore still finds the
 * mutex and a null receiver, and returns false.
 */
#include "worker/notify.h"

#include <mutex>

#include "worker/iap_thread.h"

class NotifyChannel {
public:
    explicit NotifyChannel(NotifyReceiver* receiver) : receiver_(receiver) {}

    bool post(const PostedMessage& message) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!receiver_) return false;
        // The lock is not recursive, so receive() must not post to or detach this channel.
        receiver_->receive(message);
        return true;
    }
    void detach() {
        std::lock_guard<std::mutex> lock(mutex_);
        receiver_ = nullptr;
    }

private:
    // Held across receive(): detach() cannot return while a post is inside
    // the receiver, and the lock keeps each poster's order.
    std::mutex mutex_;
    NotifyReceiver* receiver_;
};

bool NotifyWindow::post(uint32_t message, uintptr_t wParam, intptr_t lParam) const {
    return channel_ && channel_->post(PostedMessage{message, wParam, lParam});
}

NotifyEndpoint::NotifyEndpoint(NotifyReceiver& receiver)
    : channel_(std::make_shared<NotifyChannel>(&receiver)) {}

NotifyEndpoint::~NotifyEndpoint() { detach(); }

NotifyWindow NotifyEndpoint::window() const { return NotifyWindow(channel_); }

void NotifyEndpoint::detach() { channel_->detach(); }

void postDeviceReport(const NotifyWindow& window, std::unique_ptr<DeviceReport> report) {
    // On false the unique_ptr still frees the report; on true the receiver may already have freed
    // it, so only the pointer is dropped.
    if (window.post(WM_THREAD_COMM, 1, reinterpret_cast<intptr_t>(report.get())))
        report.release();  // the dialog owns it now
}

void handBackReport(DeviceReport* report) {
    if (report && report->worker) {
        report->worker->queueReleaseReport(report);
    } else {
        // Without a worker there is no queue to return to; deleting null does nothing.
        delete report;
    }
}

void discardUndelivered(const PostedMessage& message) {
    if (message.message == WM_THREAD_COMM)
        delete reinterpret_cast<DeviceReport*>(message.lParam);
}
