// The 23DG update: two images, every data frame acknowledged by number.
#include "platform/timing.h"
#include "update/frames.h"
#include "update/image_store.h"
#include "update/procedure.h"
#include "worker/iap_thread.h"

using namespace update;

namespace {

// What differs between the two images. run23dg fills it by position in a braced list, so a change
// in the order of the fields must be made in both lists there too.
struct ImageSteps {
    int number;  // 1 or 2
    uint16_t lengthCommand;
    uint16_t endCommand;
    uint32_t span;  // progress = (c - n) * span / c + base
    uint32_t base;
    int progressAfterLength;  // posted after the length pause; 0 for none
};

// Sends one image: length command, acknowledged data frames, end command.
std::optional<Failure> sendImage(IAPThread& worker, hid_device* device, const FirmwareImage& image,
                                 const ImageSteps& steps) {
    // Refused before anything of this image is written. It also keeps c above zero for the
    // progress division below. For image 2 this comes after image 1 has already been sent.
    if (!image || image.length == 0) {
        Failure none = failureAt(Step::ImageLength, steps.number);
        none.cause = Cause::NoImage;
        return none;
    }
    const uint32_t c = image.length;

    if (auto failed =
            sendChecked(worker, device, composeCommand(0, steps.lengthCommand, c), kReplyPollLimit,
                        failureAt(Step::ImageLength, steps.number), [&](const Frame& reply) {
                            return commandReplyMismatch(reply, 0, steps.lengthCommand);
                        }))
        return failed;
    platform::sleepMs(kCommandPauseMs);
    // Image 1 passes 0 here: the bar already stands at 1, and posting 0 would move it back.
    if (steps.progressAfterLength) postProgress(worker, steps.progressAfterLength);

    DataFrameBuilder frames(image.data, c);
    Failure frameStep = failureAt(Step::DataFrame, steps.number);
    // Rounded up, so a last, partly filled frame counts as one more.
    frameStep.frames = (c + kFrameSize - 1) / kFrameSize;
    // Starts at 1 again for each image. The device must acknowledge this very number before the
    // next frame goes out.
    uint16_t sequence = 1;
    while (frames.next()) {
        frameStep.frame = sequence;
        if (auto failed = sendChecked(
                worker, device, frames.frame(), kReplyPollLimit, frameStep,
                [sequence](const Frame& reply) { return dg23AckMismatch(reply, sequence); }))
            return failed;
        // Raised only after the acknowledgement, so a failure names the frame that was not
        // confirmed.
        ++sequence;
        // The multiplication comes before the integer division, which would otherwise give 0 until
        // the last frame. With span 75 and base 1, half an image gives 37 + 1 = 38.
        postProgress(worker, (c - frames.remaining()) * steps.span / c + steps.base);
    }

    const uint16_t checksum = frames.checksum();
    return sendChecked(worker, device, composeCommand(0, steps.endCommand), kReplyPollLimit,
                       failureAt(Step::ImageEnd, steps.number), [&](const Frame& reply) {
                           return dg23EndReplyMismatch(reply, steps.endCommand, checksum);
                       });
}

// Every step up to the result; the first failure ends it with its failure.
std::optional<Failure> run23dg(IAPThread& worker, hid_device* device) {
    const auto which = static_cast<UpdateTarget>(worker.target);
    postProgress(worker, 1);
    if (auto failed = sendChecked(
            worker, device, composeCommand(0, dg23::Start), kStartPollLimit, failureAt(Step::Start),
            [](const Frame& reply) { return commandReplyMismatch(reply, 0, dg23::Start); }))
        return failed;

    // Frames move the bar from 1 up to 75 + 1 = 76; the 77 below follows the pause.
    if (auto failed = sendImage(worker, device, lookupImage(which, 0, 1),
                                {1, dg23::FirstImageLength, dg23::FirstImageEnd, 75, 1, 0}))
        return failed;
    platform::sleepMs(kCommandPauseMs);
    postProgress(worker, 77);

    // Frames end at 21 + 78 = 99, which leaves 100 for after the Finish command.
    if (auto failed = sendImage(worker, device, lookupImage(which, 0, 2),
                                {2, dg23::SecondImageLength, dg23::SecondImageEnd, 21, 78, 78}))
        return failed;
    platform::sleepMs(kCommandPauseMs);

    // The bootloader restarts into the new firmware; the result is not examined.
    SendFrame(device, composeCommand(0, dg23::Finish), nullptr, 0);
    postProgress(worker, 100);
    return std::nullopt;
}

}  // namespace

void IAPThread::Run23dgUpdate() {
    runProcedure(*this, run23dg);
}
