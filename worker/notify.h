// The ordered, thread-safe post of (message, wParam, lParam) into the UI
// thread. Workers hold a NotifyWindow; the face that runs them (the window or
// the command line) owns the NotifyEndpoint.
// Once the endpoint is gone, posts are dropped instead of reaching freed memory.
#pragma once

#include <cstdint>
#include <memory>

#include "worker/messages.h"

struct PostedMessage {
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

// Implemented by the receiving side (a face's control::Receiver, or a test
// recorder).
// receive() runs on the posting thread: it must only enqueue, never block on
// the UI thread. Messages of one poster must be delivered in call order.
class NotifyReceiver {
public:
    virtual ~NotifyReceiver() = default;
    virtual void receive(const PostedMessage& message) = 0;
};

class NotifyChannel;

// Copyable handle to the receiving face's inbox. A default-constructed one is "no
// window": every post is dropped.
class NotifyWindow {
public:
    NotifyWindow() = default;
    // False when the message was dropped because the receiver is gone.
    bool post(uint32_t message, uintptr_t wParam, intptr_t lParam) const;
    explicit operator bool() const { return channel_ != nullptr; }

private:
    friend class NotifyEndpoint;
    explicit NotifyWindow(std::shared_ptr<NotifyChannel> channel) : channel_(std::move(channel)) {}
    std::shared_ptr<NotifyChannel> channel_;
};

// Owned by the receiver. detach() (also run by the destructor) waits for a
// receive() in progress and makes every later post a no-op.
class NotifyEndpoint {
public:
    explicit NotifyEndpoint(NotifyReceiver& receiver);
    ~NotifyEndpoint();
    NotifyEndpoint(const NotifyEndpoint&) = delete;
    NotifyEndpoint& operator=(const NotifyEndpoint&) = delete;

    NotifyWindow window() const;
    void detach();

private:
    std::shared_ptr<NotifyChannel> channel_;
};

// --- The one place where DeviceReport ownership crosses threads. ---

// Worker side: posts WM_THREAD_COMM with the report. If the receiver is gone
// the report is freed here.
void postDeviceReport(const NotifyWindow& window, std::unique_ptr<DeviceReport> report);

// Receiving side: hands a report it has read back to the worker that made it,
// which frees it on its own thread (queueReleaseReport).
void handBackReport(DeviceReport* report);

// Receiving side: frees the report of a WM_THREAD_COMM that will never be
// handled (the face is being torn down after its workers were joined). Other
// messages carry nothing to free.
void discardUndelivered(const PostedMessage& message);
