// The receiver of the workers' notifications, for both faces: posts arrive on
// worker threads and are handed, one per pass of the event loop and in order,
// to a handler on the thread that made the receiver. The window's handler is
// its message map, the command line's its Session.
#pragma once

#include <QObject>
#include <deque>
#include <functional>
#include <mutex>

#include "worker/notify.h"

namespace control {

class Receiver : public QObject, public NotifyReceiver {
public:
    using Handler = std::function<void(const PostedMessage&)>;

    explicit Receiver(Handler handler);
    // Detaches, then frees what was posted and never handled.
    ~Receiver() override;

    NotifyWindow window() const { return endpoint_.window(); }
    // Worker side: only enqueues. The receiver's own thread may post to
    // itself the same way.
    void receive(const PostedMessage& message) override;
    // From now on posts are dropped (their reports freed) instead of queued;
    // for an owner that is going away before its workers are joined.
    void detach() { endpoint_.detach(); }
    // Frees the reports of messages not handled yet. Only once the workers
    // that posted them are gone: such reports can no longer be handed back.
    void discardPending();

private:
    void deliverOne();

    Handler handler_;
    std::mutex mutex_;
    std::deque<PostedMessage> pending_;
    NotifyEndpoint endpoint_;
};

}  // namespace control
