/*
 * Embeds six firmware files in the binary at assembly time and hands out pointers to them. Each
 * ZORVIK_EMBED defines a data label and a 32-bit size computed from the labels around the file's
 * bytes, and the matching ZORVIK_DECLARE makes both visible to C++. lookupImage then picks a pair
 * by target, family and image number. The data is static and read-only, so callers neither free
 * nor change it.
 */
#include "update/image_store.h"

// The image files are assembled straight into read-only data, so the images
// cost no copy at start and are never parsed. ZORVIK_IMAGE_DIR (a string) is
// the folder that the build chose: real firmware or generated placeholders
// (ZORVIK_PLACEHOLDER_IMAGES 1).
// clang-format off
#define ZORVIK_EMBED(symbol, file)                                  \
    ".pushsection .rodata.zorvik_images,\"a\"\n"                   \
    ".balign 64\n"                                                  \
    ".global " #symbol "_data\n"                                    \
    ".type " #symbol "_data, @object\n"                             \
    #symbol "_data:\n"                                              \
    ".incbin \"" ZORVIK_IMAGE_DIR "/" file "\"\n"                   \
    ".L" #symbol "_end:\n"                                          \
    ".size " #symbol "_data, .L" #symbol "_end - " #symbol "_data\n" \
    ".balign 4\n"                                                   \
    ".global " #symbol "_size\n"                                    \
    ".type " #symbol "_size, @object\n"                             \
    #symbol "_size:\n"                                              \
    ".4byte .L" #symbol "_end - " #symbol "_data\n"                 \
    ".size " #symbol "_size, 4\n"                                   \
    ".popsection\n"

// The symbol names here must match the ZORVIK_DECLARE lines below, or linking fails. A file absent
// from the folder stops the build at .incbin.
asm(ZORVIK_EMBED(zorvik_fw_mouse_dcdu, "mouse-dcdu.bin")
    ZORVIK_EMBED(zorvik_fw_dongle_dcdu, "dongle-dcdu.bin")
    ZORVIK_EMBED(zorvik_fw_mouse_23dg_1, "mouse-23dg-1.bin")
    ZORVIK_EMBED(zorvik_fw_mouse_23dg_2, "mouse-23dg-2.bin")
    ZORVIK_EMBED(zorvik_fw_dongle_23dg_1, "dongle-23dg-1.bin")
    ZORVIK_EMBED(zorvik_fw_dongle_23dg_2, "dongle-23dg-2.bin"));
// clang-format on

#define ZORVIK_DECLARE(symbol)                \
    extern "C" const uint8_t symbol##_data[]; \
    extern "C" const uint32_t symbol##_size;

// C linkage keeps the names unmangled so they match the assembler labels. The arrays have no known
// bound, so sizeof cannot give their length and the _size symbols are needed.
ZORVIK_DECLARE(zorvik_fw_mouse_dcdu)
ZORVIK_DECLARE(zorvik_fw_dongle_dcdu)
ZORVIK_DECLARE(zorvik_fw_mouse_23dg_1)
ZORVIK_DECLARE(zorvik_fw_mouse_23dg_2)
ZORVIK_DECLARE(zorvik_fw_dongle_23dg_1)
ZORVIK_DECLARE(zorvik_fw_dongle_23dg_2)

namespace update {

// The result is true whenever a pair was chosen, even for a zero-length file, as FirmwareImage
// tests only its pointer.
FirmwareImage lookupImage(UpdateTarget target, uint8_t dcduFamily, int imageNumber) {
    const bool mouse = target == Mouse;
    // Past this check, a false `mouse` can only mean Dongle, which the conditionals below rely on.
    if (target != Mouse && target != Dongle) return {};
    if (dcduFamily) {
        if (imageNumber != 1) return {};
        return mouse ? FirmwareImage{zorvik_fw_mouse_dcdu_data, zorvik_fw_mouse_dcdu_size}
                     : FirmwareImage{zorvik_fw_dongle_dcdu_data, zorvik_fw_dongle_dcdu_size};
    }
    if (imageNumber == 1)
        return mouse ? FirmwareImage{zorvik_fw_mouse_23dg_1_data, zorvik_fw_mouse_23dg_1_size}
                     : FirmwareImage{zorvik_fw_dongle_23dg_1_data, zorvik_fw_dongle_23dg_1_size};
    if (imageNumber == 2)
        return mouse ? FirmwareImage{zorvik_fw_mouse_23dg_2_data, zorvik_fw_mouse_23dg_2_size}
                     : FirmwareImage{zorvik_fw_dongle_23dg_2_data, zorvik_fw_dongle_23dg_2_size};
    return {};
}

bool placeholderImages() {
    return ZORVIK_PLACEHOLDER_IMAGES != 0;
}

}  // namespace update
