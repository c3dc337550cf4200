// Build-time tool: writes the six placeholder firmware images used when no
// real firmware is supplied. The bytes are pseudo-random but fixed, so every
// build carries the same images and their checksums are non-trivial.
//   make_placeholder_images <output folder>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Placeholder {
    const char* file;
    uint32_t length;
};

constexpr Placeholder kImages[] = {
    {"mouse-dcdu.bin", 119952},  {"dongle-dcdu.bin", 59016},   {"mouse-23dg-1.bin", 155676},
    {"mouse-23dg-2.bin", 40844}, {"dongle-23dg-1.bin", 55076}, {"dongle-23dg-2.bin", 39808},
};

// xorshift32; a distinct seed per image keeps the images apart.
uint32_t nextRandom(uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    uint32_t index = 0;
    for (const Placeholder& image : kImages) {
        uint32_t state = 0x9E3779B9u * (++index);
        std::vector<unsigned char> bytes(image.length);
        for (auto& byte : bytes) byte = static_cast<unsigned char>(nextRandom(state) >> 24);
        std::string path = std::string(argv[1]) + "/" + image.file;
        std::FILE* out = std::fopen(path.c_str(), "wb");
        if (!out) {
            std::perror(path.c_str());
            return 1;
        }
        bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
        ok = std::fclose(out) == 0 && ok;
        if (!ok) {
            std::fprintf(stderr, "%s: write failed\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
