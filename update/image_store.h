// The six firmware images built into the updater, read in place.
#pragma once

#include <cstdint>

#include "worker/messages.h"

namespace update {

struct FirmwareImage {
    const uint8_t* data = nullptr;  // null: no such image
    uint32_t length = 0;
    explicit operator bool() const { return data != nullptr; }
};

// The DCDU image is number 1; 23DG images are numbered 1 and 2. Any other
// combination gives an empty FirmwareImage.
FirmwareImage lookupImage(UpdateTarget target, uint8_t dcduFamily, int imageNumber);

// True when the build generated placeholder images instead of carrying the
// real firmware (ZORVIK_FIRMWARE_DIR).
bool placeholderImages();

}  // namespace update
