// The DCDU update: one image, data frames back to back without replies.
#include "platform/sleep_inhibitor.h"
#include "platform/timing.h"
#include "update/bootloader_wait.h"
#include "update/frames.h"
#include "update/image_store.h"
#include "worker/iap_thread.h"

using namespace update;

void IAPThread::RunDcduUpdate() {
    hid_device* device = takeBootloaderDevice(*this);
    if (!device) return;
    // Taken once the bootloader is there (not on each wait for it), and
    // released only after the result has been posted.
    platform::SleepInhibitor awake;
    UpdaterEnd end(notifyWindow, target);

    const FirmwareImage image = lookupImage(static_cast<UpdateTarget>(target), 1, 1);
    if (!image || image.length == 0) return;
    const uint32_t c = image.length;
    Frame reply;

    if (!SendCommand(device, composeCommand(1, dcdu::Start), kStartPollLimit, reply) ||
        !isCommandReply(reply, 1, dcdu::Start))
        return;
    postProgress(*this, 2);

    if (!SendCommand(device, composeCommand(1, dcdu::ImageLength, c), kReplyPollLimit, reply) ||
        !isCommandReply(reply, 1, dcdu::ImageLength))
        return;
    platform::sleepMs(kCommandPauseMs);
    postProgress(*this, 4);

    DataFrameBuilder frames(image.data, c);
    while (frames.next()) {
        if (SendFrame(device, frames.frame(), nullptr, 0) < 0) return;
        postProgress(*this, (c - frames.remaining()) * 94u / c + 4u);
    }

    if (!SendCommand(device, composeCommand(1, dcdu::ImageEnd), kReplyPollLimit, reply) ||
        !isDcduEndReply(reply, frames.checksum()))
        return;
    platform::sleepMs(kCommandPauseMs);
    postProgress(*this, 98);

    // The bootloader restarts into the new firmware; it may be gone before
    // the write returns, so the result is not examined.
    SendFrame(device, composeCommand(1, dcdu::Finish), nullptr, 0);
    postProgress(*this, 99);
    platform::sleepMs(kCommandPauseMs);
    postProgress(*this, 100);
    end.result = kUpdateSucceeded;
}
