// A bootloader left in the middle of an image, as by a run that was killed
// (or lost power) during the transfer: Start, the image length and a few
// data frames went in, then the handle was closed. Works over whichever HID
// backend the test links.
#pragma once

#include <chrono>

#include "emulator/emu_device.h"
#include "hid/hid_api.h"
#include "tests/support/eventually.h"
#include "update/frames.h"

// True once the device has taken every frame and waits for more of the image.
inline bool cutOffImage(emu::EmulatedDevice& device, uint8_t dcduFamily, unsigned frames = 3) {
    hid_device* handle = hid_open_path(device.mainPath().c_str());
    if (!handle) return false;
    const uint16_t start = dcduFamily ? update::dcdu::Start : update::dg23::Start;
    const uint16_t length = dcduFamily ? update::dcdu::ImageLength : update::dg23::FirstImageLength;
    // Each reply is read: a backend that queues input per node would hand
    // it to the next reader otherwise. DCDU data frames get none.
    update::Frame reply{};
    const auto send = [&](const update::Frame& frame, bool replied) {
        return replied ? update::SendCommand(handle, frame, 1000, reply) && reply != update::Frame{}
                       : update::SendFrame(handle, frame, nullptr, 0) > 0;
    };
    bool written =
        send(update::composeCommand(dcduFamily, start), true) &&
        send(update::composeCommand(dcduFamily, length, (frames + 10) * update::kFrameSize), true);
    update::Frame data{};
    data.fill(0x5A);
    for (unsigned i = 0; written && i < frames; ++i) written = send(data, dcduFamily == 0);
    const bool taken =
        written && eventually([&] {
            const emu::Recording recording = device.recording();
            return recording.images.size() == 1 && recording.images[0].framesReceived == frames;
        });
    hid_close(handle);
    return taken;
}
