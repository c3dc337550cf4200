// The six built-in images: lengths, frame counts and which image each lookup
// gives.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "update/image_store.h"

namespace {

struct ImageCase {
    const char* name;
    UpdateTarget target;
    uint8_t dcduFamily;
    int number;
    uint32_t length;
    uint32_t frames;
    uint32_t bytesInFinalFrame;
};

constexpr ImageCase kImages[] = {
    {"mouse DCDU", Mouse, 1, 1, 119952, 1875, 16},
    {"dongle DCDU", Dongle, 1, 1, 59016, 923, 8},
    {"mouse 23DG first", Mouse, 0, 1, 155676, 2433, 28},
    {"mouse 23DG second", Mouse, 0, 2, 40844, 639, 12},
    {"dongle 23DG first", Dongle, 0, 1, 55076, 861, 36},
    {"dongle 23DG second", Dongle, 0, 2, 39808, 622, 64},
};

TEST(ImageStore, SixImagesWithTheirLengths) {
    std::set<const uint8_t*> starts;
    for (const ImageCase& c : kImages) {
        const update::FirmwareImage image = update::lookupImage(c.target, c.dcduFamily, c.number);
        ASSERT_TRUE(image) << c.name;
        EXPECT_EQ(image.length, c.length) << c.name;
        EXPECT_EQ((image.length + 63) / 64, c.frames) << c.name;
        EXPECT_EQ(image.length - 64 * (c.frames - 1), c.bytesInFinalFrame) << c.name;
        starts.insert(image.data);
        // Placeholders are not blank: a checksum over them means something.
        EXPECT_NE(std::memcmp(image.data, image.data + 64, 64), 0) << c.name;
    }
    EXPECT_EQ(starts.size(), 6u);
}

TEST(ImageStore, EachTargetGetsItsOwnImages) {
    for (int number : {1, 2}) {
        const auto mouse = update::lookupImage(Mouse, 0, number);
        const auto dongle = update::lookupImage(Dongle, 0, number);
        ASSERT_TRUE(mouse && dongle);
        EXPECT_NE(mouse.data, dongle.data);
        EXPECT_NE(std::memcmp(mouse.data, dongle.data, 256), 0);
    }
    EXPECT_NE(update::lookupImage(Mouse, 1, 1).data, update::lookupImage(Dongle, 1, 1).data);
}

TEST(ImageStore, NoOtherCombinationExists) {
    EXPECT_FALSE(update::lookupImage(Mouse, 1, 2));
    EXPECT_FALSE(update::lookupImage(Dongle, 1, 0));
    EXPECT_FALSE(update::lookupImage(Mouse, 0, 0));
    EXPECT_FALSE(update::lookupImage(Dongle, 0, 3));
    EXPECT_FALSE(update::lookupImage(static_cast<UpdateTarget>(2), 1, 1));
}

}  // namespace
