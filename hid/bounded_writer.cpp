#include "hid/bounded_writer.h"

#include <algorithm>
#include <chrono>

#include "platform/counted_time.h"

namespace hidlayer {

namespace {

// Counted in slices actually waited (platform/counted_time.h): after a stop
// and continue, the device must get its chance at the write before the
// caller gives up on it.
constexpr auto kWriteBound = std::chrono::milliseconds(1000);
constexpr auto kWriteSlice = std::chrono::milliseconds(10);

}  // namespace

std::shared_ptr<BoundedWriter> BoundedWriter::start(hidbackend::Device* device) {
    std::shared_ptr<BoundedWriter> writer(new BoundedWriter(device));
    writer->thread_ = std::thread(&BoundedWriter::run, writer);
    return writer;
}

void BoundedWriter::run(std::shared_ptr<BoundedWriter> self) {
    BoundedWriter& w = *self;
    std::unique_lock lk(w.lock_);
    for (;;) {
        w.wake_.wait(lk, [&] { return w.pending_ || w.stop_; });
        if (w.stop_) break;  // a write not yet started is dropped at close
        w.pending_ = false;
        w.inFlight_ = true;
        lk.unlock();
        int result = hidbackend::write(w.device_, w.buffer_.data(), w.buffer_.size());
        std::wstring error;
        if (result < 0) {
            const wchar_t* text = hidbackend::error(w.device_);
            if (text) error = text;
        }
        lk.lock();
        w.inFlight_ = false;
        w.result_ = result;
        w.error_ = std::move(error);
        w.completed_ = w.submitted_;
        w.busy_.store(false, std::memory_order_release);
        w.done_.notify_all();
    }
    bool closeDevice = w.closeOnExit_;
    lk.unlock();
    if (closeDevice) hidbackend::close(w.device_);
}

int BoundedWriter::write(const unsigned char* data, size_t length, std::wstring& error) {
    platform::CountedTime waited(kWriteSlice);
    std::unique_lock lk(lock_);
    const auto waitFor = [&](auto ready) {
        while (!ready()) {
            const std::chrono::nanoseconds left = kWriteBound - waited.counted();
            if (left <= left.zero()) return false;
            done_.wait_for(lk, std::min<std::chrono::nanoseconds>(left, kWriteSlice));
            waited.step();
        }
        return true;
    };
    // An earlier write that timed out may still be running: it shares this
    // write's bound.
    if (!waitFor([&] { return !pending_ && !inFlight_; })) {
        error = L"Write timed out";
        return -1;
    }
    buffer_.assign(data, data + length);
    pending_ = true;
    busy_.store(true, std::memory_order_relaxed);
    const unsigned long long ticket = ++submitted_;
    wake_.notify_one();
    if (!waitFor([&] { return completed_ == ticket; })) {
        error = L"Write timed out";
        return -1;
    }
    if (result_ < 0) error = error_;
    return result_;
}

bool BoundedWriter::stop() {
    bool closeHere = true;
    {
        std::lock_guard g(lock_);
        stop_ = true;
        if (inFlight_) {
            // The stuck write keeps the device; its thread closes it when
            // the write returns.
            closeOnExit_ = true;
            closeHere = false;
        }
    }
    wake_.notify_one();
    if (closeHere) {
        thread_.join();
    } else {
        thread_.detach();
    }
    return closeHere;
}

}  // namespace hidlayer
