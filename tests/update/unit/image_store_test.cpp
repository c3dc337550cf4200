// The six built-in images: each lookup gives the bytes of its file in the
// build's image folder (the placeholders, or the real firmware of a release
// build), and which image each lookup gives.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "update/image_store.h"

namespace {

struct ImageCase {
    const char* file;  // in ZORVIK_IMAGE_DIR
    UpdateTarget target;
    uint8_t dcduFamily;
    int number;
};

constexpr ImageCase kImages[] = {
    {"mouse-dcdu.bin", Mouse, 1, 1},     {"dongle-dcdu.bin", Dongle, 1, 1},
    {"mouse-23dg-1.bin", Mouse, 0, 1},   {"mouse-23dg-2.bin", Mouse, 0, 2},
    {"dongle-23dg-1.bin", Dongle, 0, 1}, {"dongle-23dg-2.bin", Dongle, 0, 2},
};

std::vector<uint8_t> imageFile(const char* name) {
    std::ifstream in(std::string(ZORVIK_IMAGE_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ImageStore, EachLookupGivesItsFilesBytes) {
    std::set<const uint8_t*> starts;
    for (const ImageCase& c : kImages) {
        SCOPED_TRACE(c.file);
        const std::vector<uint8_t> file = imageFile(c.file);
        ASSERT_FALSE(file.empty());
        const update::FirmwareImage image = update::lookupImage(c.target, c.dcduFamily, c.number);
        ASSERT_TRUE(image);
        ASSERT_EQ(image.length, file.size());
        EXPECT_EQ(std::memcmp(image.data, file.data(), file.size()), 0);
        starts.insert(image.data);
        // Placeholders are not blank: a checksum over them means something.
        if (update::placeholderImages()) {
            EXPECT_NE(std::memcmp(image.data, image.data + 64, 64), 0);
        }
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
