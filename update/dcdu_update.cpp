// The DCDU update: one image, data frames back to back without replies.
#include "platform/timing.h"
#include "update/frames.h"
#include "update/image_store.h"
#include "update/procedure.h"
#include "worker/iap_thread.h"

using namespace update;

namespace {

// Every step up to the result; the first failure ends it with its failure.
std::optional<Failure> runDcdu(IAPThread& worker, hid_device* device) {
    const FirmwareImage image = lookupImage(static_cast<UpdateTarget>(worker.target), 1, 1);
    if (!image || image.length == 0) {
        Failure none = failureAt(Step::ImageLength);
        none.cause = Cause::NoImage;
        return none;
    }
    const uint32_t c = image.length;

    if (auto failed = sendChecked(
            worker, device, composeCommand(1, dcdu::Start), kStartPollLimit, failureAt(Step::Start),
            [](const Frame& reply) { return commandReplyMismatch(reply, 1, dcdu::Start); }))
        return failed;
    postProgress(worker, 2);

    if (auto failed = sendChecked(
            worker, device, composeCommand(1, dcdu::ImageLength, c), kReplyPollLimit,
            failureAt(Step::ImageLength),
            [](const Frame& reply) { return commandReplyMismatch(reply, 1, dcdu::ImageLength); }))
        return failed;
    platform::sleepMs(kCommandPauseMs);
    postProgress(worker, 4);

    DataFrameBuilder frames(image.data, c);
    Failure frameStep = failureAt(Step::DataFrame);
    frameStep.frames = (c + kFrameSize - 1) / kFrameSize;
    while (frames.next()) {
        ++frameStep.frame;
        if (SendFrame(device, frames.frame(), nullptr, 0) < 0)
            return ioFailure(worker, device, frameStep, true);
        postProgress(worker, (c - frames.remaining()) * 94u / c + 4u);
    }

    const uint16_t checksum = frames.checksum();
    if (auto failed = sendChecked(
            worker, device, composeCommand(1, dcdu::ImageEnd), kReplyPollLimit,
            failureAt(Step::ImageEnd),
            [checksum](const Frame& reply) { return dcduEndReplyMismatch(reply, checksum); }))
        return failed;
    platform::sleepMs(kCommandPauseMs);
    postProgress(worker, 98);

    // The bootloader restarts into the new firmware; it may be gone before
    // the write returns, so the result is not examined.
    SendFrame(device, composeCommand(1, dcdu::Finish), nullptr, 0);
    postProgress(worker, 99);
    platform::sleepMs(kCommandPauseMs);
    postProgress(worker, 100);
    return std::nullopt;
}

}  // namespace

void IAPThread::RunDcduUpdate() {
    runProcedure(*this, runDcdu);
}
