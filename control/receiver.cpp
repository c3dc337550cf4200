#include "control/receiver.h"

namespace control {

Receiver::Receiver(Handler handler) : handler_(std::move(handler)), endpoint_(*this) {}

Receiver::~Receiver() {
    endpoint_.detach();
    discardPending();
}

void Receiver::receive(const PostedMessage& message) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pending_.push_back(message);
    }
    // One queued call per message: a handler that ends the event loop leaves
    // the rest pending, to be discarded, instead of handling them anyway.
    QMetaObject::invokeMethod(
        this, [this] { deliverOne(); }, Qt::QueuedConnection);
}

void Receiver::deliverOne() {
    PostedMessage message;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (pending_.empty()) return;
        message = pending_.front();
        pending_.pop_front();
    }
    handler_(message);
}

void Receiver::discardPending() {
    std::deque<PostedMessage> dropped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        dropped.swap(pending_);
    }
    for (const PostedMessage& message : dropped) discardUndelivered(message);
}

}  // namespace control
