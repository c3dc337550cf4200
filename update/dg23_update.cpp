// The 23DG update: two images, every data frame acknowledged by number.
#include "platform/sleep_inhibitor.h"
#include "platform/timing.h"
#include "update/bootloader_wait.h"
#include "update/frames.h"
#include "update/image_store.h"
#include "worker/iap_thread.h"

using namespace update;

namespace {

struct ImageSteps {
    uint16_t lengthCommand;
    uint16_t endCommand;
    uint32_t span;  // progress = (c - n) * span / c + base
    uint32_t base;
    int progressAfterLength;  // posted after the length pause; 0 for none
};

// Sends one image: length command, acknowledged data frames, end command.
bool sendImage(IAPThread& worker, hid_device* device, const FirmwareImage& image,
               const ImageSteps& steps) {
    if (!image || image.length == 0) return false;
    const uint32_t c = image.length;
    Frame reply;

    if (!SendCommand(device, composeCommand(0, steps.lengthCommand, c), kReplyPollLimit, reply) ||
        !isCommandReply(reply, 0, steps.lengthCommand))
        return false;
    platform::sleepMs(kCommandPauseMs);
    if (steps.progressAfterLength) postProgress(worker, steps.progressAfterLength);

    DataFrameBuilder frames(image.data, c);
    uint16_t sequence = 1;
    while (frames.next()) {
        if (!SendCommand(device, frames.frame(), kReplyPollLimit, reply) ||
            !isDg23Ack(reply, sequence))
            return false;
        ++sequence;
        postProgress(worker, (c - frames.remaining()) * steps.span / c + steps.base);
    }

    return SendCommand(device, composeCommand(0, steps.endCommand), kReplyPollLimit, reply) &&
           isDg23EndReply(reply, steps.endCommand, frames.checksum());
}

}  // namespace

void IAPThread::Run23dgUpdate() {
    hid_device* device = takeBootloaderDevice(*this);
    if (!device) return;
    // Taken once the bootloader is there (not on each wait for it), and
    // released only after the result has been posted.
    platform::SleepInhibitor awake;
    UpdaterEnd end(notifyWindow, target);
    const auto which = static_cast<UpdateTarget>(target);

    postProgress(*this, 1);
    Frame reply;
    if (!SendCommand(device, composeCommand(0, dg23::Start), kStartPollLimit, reply) ||
        !isCommandReply(reply, 0, dg23::Start))
        return;

    if (!sendImage(*this, device, lookupImage(which, 0, 1),
                   {dg23::FirstImageLength, dg23::FirstImageEnd, 75, 1, 0}))
        return;
    platform::sleepMs(kCommandPauseMs);
    postProgress(*this, 77);

    if (!sendImage(*this, device, lookupImage(which, 0, 2),
                   {dg23::SecondImageLength, dg23::SecondImageEnd, 21, 78, 78}))
        return;
    platform::sleepMs(kCommandPauseMs);

    // The bootloader restarts into the new firmware; the result is not examined.
    SendFrame(device, composeCommand(0, dg23::Finish), nullptr, 0);
    postProgress(*this, 100);
    end.result = kUpdateSucceeded;
}
