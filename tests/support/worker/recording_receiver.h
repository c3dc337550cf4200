// A NotifyReceiver for tests: records every posted message in order and lets
// the test wait for messages (bounded) and hand reports back.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "worker/iap_thread.h"
#include "worker/notify.h"

class RecordingReceiver : public NotifyReceiver {
public:
    RecordingReceiver() : endpoint_(*this) {}
    ~RecordingReceiver() override {
        endpoint_.detach();
        for (const auto& m : messages_) discardUndelivered(m);
    }

    NotifyWindow window() const { return endpoint_.window(); }
    void detach() { endpoint_.detach(); }

    void receive(const PostedMessage& message) override {
        std::lock_guard<std::mutex> lock(mutex_);
        // Copy the report: the worker may free it once it is handed back.
        if (message.message == WM_THREAD_COMM && message.lParam)
            reports_.push_back(*reinterpret_cast<DeviceReport*>(message.lParam));
        messages_.push_back(message);
        changed_.notify_all();
    }

    // Waits (at most `timeout`) until pred(messages) holds. Returns whether it did.
    bool waitFor(const std::function<bool(const std::vector<PostedMessage>&)>& pred,
                 std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return pred(messages_); });
    }
    bool waitForCount(uint32_t message, size_t count,
                      std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        return waitFor([&](const auto& all) { return countOf(all, message) >= count; }, timeout);
    }

    std::vector<PostedMessage> messages() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return messages_;
    }
    // Copies of the reports, in posting order.
    std::vector<DeviceReport> reports() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return reports_;
    }
    std::vector<intptr_t> values(uint32_t message) const {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<intptr_t> out;
        for (const auto& m : messages_)
            if (m.message == message) out.push_back(m.lParam);
        return out;
    }
    std::vector<uintptr_t> wParams(uint32_t message) const {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<uintptr_t> out;
        for (const auto& m : messages_)
            if (m.message == message) out.push_back(m.wParam);
        return out;
    }
    size_t count(uint32_t message) const {
        std::lock_guard<std::mutex> lock(mutex_);
        return countOf(messages_, message);
    }

    // Hands every received report back to its worker, as the dialog does.
    // Call while the workers are alive.
    void handBackReports() {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& m : messages_) {
            if (m.message == WM_THREAD_COMM && m.lParam) {
                handBackReport(reinterpret_cast<DeviceReport*>(m.lParam));
                m.lParam = 0;
            }
        }
    }
    // Frees every received report directly (workers already gone).
    void freeReports() {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& m : messages_) {
            discardUndelivered(m);
            if (m.message == WM_THREAD_COMM) m.lParam = 0;
        }
    }

private:
    static size_t countOf(const std::vector<PostedMessage>& all, uint32_t message) {
        size_t n = 0;
        for (const auto& m : all) n += m.message == message;
        return n;
    }

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<PostedMessage> messages_;
    std::vector<DeviceReport> reports_;
    NotifyEndpoint endpoint_;
};
