// The command line's receiver of the workers' notifications: the console's
// counterpart of the dialog. Posts arrive on worker threads and are handed,
// one event each and in order, to a handler on the thread that made the
// receiver, through its Qt event loop.
#pragma once

#include <QObject>
#include <deque>
#include <functional>
#include <mutex>

#include "worker/notify.h"

namespace cli {

class ConsoleReceiver : public QObject, public NotifyReceiver {
public:
    using Handler = std::function<void(const PostedMessage&)>;

    explicit ConsoleReceiver(Handler handler);
    // Detaches, then frees what was posted and never handled.
    ~ConsoleReceiver() override;

    NotifyWindow window() const { return endpoint_.window(); }
    // Worker side: only enqueues.
    void receive(const PostedMessage& message) override;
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

}  // namespace cli
