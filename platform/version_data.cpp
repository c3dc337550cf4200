/*
 * Finds a version note by reading an ELF file directly, and packs version numbers into the short
 * codes the updater announces. readVersionData() goes from the ELF header to the section table,
 * then to the section names, then to the section with the wanted name, whose bytes parseNotes()
 * searches. Counts and sizes taken from the file are held to fixed caps before memory is allocated
 * for them. The caller's out is written only once a note matches, so a false return leaves it as
 * it was.
 */
#include "platform/version_data.h"

#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace {

// Closes the descriptor on every way out.
class FileReader {
public:
    explicit FileReader(const std::string& path)
        : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~FileReader() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    bool ok() const { return fd_ >= 0; }
    // Exactly length bytes at offset, or false.
    bool read(uint64_t offset, void* buffer, size_t length) const {
        auto* out = static_cast<char*>(buffer);
        while (length > 0) {
            // pread may deliver less than asked, so the loop goes on from where it stopped. Zero
            // means end of file, so a range reaching past it fails.
            const ssize_t n = ::pread(fd_, out, length, static_cast<off_t>(offset));
            if (n <= 0) return false;
            out += n;
            offset += static_cast<uint64_t>(n);
            length -= static_cast<size_t>(n);
        }
        return true;
    }

private:
    int fd_;
};

constexpr size_t kMaxSections = 65535;
constexpr uint64_t kMaxStringTable = 1 << 20;
constexpr uint64_t kMaxNoteSection = 4096;

uint64_t align4(uint64_t n) {
    // Note names and descriptors are padded to 4 bytes: a length of 7 takes up 8, and 8 stays 8.
    return (n + 3) & ~uint64_t{3};
}

bool parseNotes(const std::vector<unsigned char>& data, VersionData& out) {
    uint64_t at = 0;
    while (at + sizeof(Elf64_Nhdr) <= data.size()) {
        Elf64_Nhdr header;
        std::memcpy(&header, data.data() + at, sizeof header);
        const uint64_t nameAt = at + sizeof header;
        const uint64_t descAt = nameAt + align4(header.n_namesz);
        const uint64_t next = descAt + align4(header.n_descsz);
        // Must come before the name and descriptor are read below, since it proves that both lie
        // inside data. The 32-bit sizes were widened to 64 bits before adding, so the sums cannot
        // wrap. For the wanted note, next is at + 12 + 8 + 16.
        if (next > data.size() || next <= at) return false;
        const bool ours =
            header.n_type == kVersionNoteType && header.n_namesz == sizeof kVersionNoteOwner &&
            std::memcmp(data.data() + nameAt, kVersionNoteOwner, sizeof kVersionNoteOwner) == 0 &&
            header.n_descsz == 16;
        if (ours) {
            uint16_t versions[8];
            // The 16 bytes are eight 16-bit numbers, the file version's four and then the product
            // version's four.
            std::memcpy(versions, data.data() + descAt, sizeof versions);
            std::memcpy(out.fileVersion, versions, sizeof out.fileVersion);
            std::memcpy(out.productVersion, versions + 4, sizeof out.productVersion);
            return true;
        }
        at = next;
    }
    return false;
}

}  // namespace

bool readVersionData(const std::string& path, VersionData& out) {
    FileReader file(path);
    if (!file.ok()) return false;

    Elf64_Ehdr elf;
    if (!file.read(0, &elf, sizeof elf)) return false;
    if (std::memcmp(elf.e_ident, ELFMAG, SELFMAG) != 0 || elf.e_ident[EI_CLASS] != ELFCLASS64 ||
        elf.e_ident[EI_DATA] != ELFDATA2LSB || elf.e_shentsize != sizeof(Elf64_Shdr) ||
        elf.e_shoff == 0)
        return false;

    // Large section counts and string-table indexes live in section 0.
    Elf64_Shdr first;
    if (!file.read(elf.e_shoff, &first, sizeof first)) return false;
    const size_t count = elf.e_shnum != 0 ? elf.e_shnum : first.sh_size;
    const size_t namesIndex = elf.e_shstrndx != SHN_XINDEX ? elf.e_shstrndx : first.sh_link;
    // The bound on namesIndex is what keeps sections[namesIndex] below within the vector.
    if (count == 0 || count > kMaxSections || namesIndex >= count) return false;

    std::vector<Elf64_Shdr> sections(count);
    if (!file.read(elf.e_shoff, sections.data(), count * sizeof(Elf64_Shdr))) return false;

    const Elf64_Shdr& namesSection = sections[namesIndex];
    if (namesSection.sh_size == 0 || namesSection.sh_size > kMaxStringTable) return false;
    std::vector<char> names(namesSection.sh_size + 1, '\0');  // always terminated
    if (!file.read(namesSection.sh_offset, names.data(), namesSection.sh_size)) return false;

    for (const Elf64_Shdr& section : sections) {
        // A start offset inside the table is enough, because the extra zero byte ends even a last
        // name that lacks its terminator.
        if (section.sh_name >= namesSection.sh_size) continue;
        if (std::strcmp(names.data() + section.sh_name, kVersionNoteSection) != 0) continue;
        // A SHT_NOBITS section occupies no bytes in the file, so its offset and size describe
        // nothing that could be read.
        if (section.sh_type == SHT_NOBITS || section.sh_size > kMaxNoteSection) return false;
        std::vector<unsigned char> data(section.sh_size);
        if (!file.read(section.sh_offset, data.data(), data.size())) return false;
        // The first section with this name decides the result; a second one is not tried.
        return parseNotes(data, out);
    }
    return false;
}

AnnouncedVersions announcedVersions(const VersionData& version) {
    const auto low4 = [](uint16_t part) { return static_cast<uint16_t>(part & 0xF); };
    const uint16_t fileLow =
        static_cast<uint16_t>(low4(version.fileVersion[1]) * 0x100 +
                              low4(version.fileVersion[2]) * 0x10 + low4(version.fileVersion[3]));
    AnnouncedVersions out;
    out.mouseDcdu = static_cast<uint16_t>(0x1000 + fileLow);
    out.dongleDcdu = static_cast<uint16_t>(0x4000 + fileLow);
    out.dg23 = static_cast<uint16_t>(low4(version.productVersion[1]) * 0x100 +
                                     low4(version.productVersion[2]) * 0x10 +
                                     low4(version.productVersion[3]));
    return out;
}
