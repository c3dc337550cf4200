// The executables export exactly the 25 hid_* functions, and the layer over
// the system hidapi-hidraw survives the library's own calls, whether they
// land in those exports or not.
#include <elf.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "hid/hid_api.h"
#include "hid/hid_internal.h"

namespace {

const std::set<std::string> kExported = {
    "hid_init",
    "hid_exit",
    "hid_enumerate",
    "hid_free_enumeration",
    "hid_open",
    "hid_open_path",
    "hid_write",
    "hid_read_timeout",
    "hid_read",
    "hid_set_nonblocking",
    "hid_send_feature_report",
    "hid_get_feature_report",
    "hid_get_input_report",
    "hid_close",
    "hid_get_manufacturer_string",
    "hid_get_product_string",
    "hid_get_serial_number_string",
    "hid_get_indexed_string",
    "hid_error",
    "hid_version",
    "hid_version_str",
    "hid_enum_count",
    "hid_open2",
    "hid_open_with_ret",
    "hid_get_release_num",
};

// Defined global function symbols of the ELF64 file's dynamic symbol table
// whose names start with "hid_".
std::set<std::string> definedHidExports(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::set<std::string> names;
    if (image.size() < sizeof(Elf64_Ehdr)) {
        ADD_FAILURE() << file << ": not readable";
        return names;
    }
    Elf64_Ehdr header;
    std::memcpy(&header, image.data(), sizeof header);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_shentsize != sizeof(Elf64_Shdr) ||
        header.e_shoff + header.e_shnum * sizeof(Elf64_Shdr) > image.size()) {
        ADD_FAILURE() << file << ": not an ELF64 file with section headers";
        return names;
    }
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    std::memcpy(sections.data(), image.data() + header.e_shoff,
                header.e_shnum * sizeof(Elf64_Shdr));
    for (const Elf64_Shdr& s : sections) {
        if (s.sh_type != SHT_DYNSYM || s.sh_link >= sections.size()) continue;
        const Elf64_Shdr& strings = sections[s.sh_link];
        if (s.sh_offset + s.sh_size > image.size() ||
            strings.sh_offset + strings.sh_size > image.size()) {
            ADD_FAILURE() << file << ": truncated dynamic symbol table";
            return names;
        }
        for (size_t off = 0; off + sizeof(Elf64_Sym) <= s.sh_size; off += sizeof(Elf64_Sym)) {
            Elf64_Sym sym;
            std::memcpy(&sym, image.data() + s.sh_offset + off, sizeof sym);
            if (sym.st_name >= strings.sh_size) continue;
            std::string name(image.data() + strings.sh_offset + sym.st_name);
            const int bind = ELF64_ST_BIND(sym.st_info);
            if (name.rfind("hid_", 0) == 0 && sym.st_shndx != SHN_UNDEF &&
                ELF64_ST_TYPE(sym.st_info) == STT_FUNC &&
                (bind == STB_GLOBAL || bind == STB_WEAK)) {
                names.insert(name);
            }
        }
    }
    return names;
}

std::vector<std::string> executables() {
    std::vector<std::string> files{ZORVIK_EXPORT_PROBE};
#ifdef ZORVIK_PRODUCT_EXECUTABLE
    files.push_back(ZORVIK_PRODUCT_EXECUTABLE);
#endif
    return files;
}

TEST(HidExports, ExecutablesExportExactlyTheTwentyFiveNames) {
    ASSERT_EQ(kExported.size(), 25u);
    for (const std::string& file : executables()) {
        SCOPED_TRACE(file);
        EXPECT_EQ(definedHidExports(file), kExported);
    }
}

// Output and exit status of the probe run with the given arguments.
struct ProbeRun {
    std::string output;
    int status = -1;
};

ProbeRun runProbe(const std::string& arguments) {
    ProbeRun run;
    std::string command = std::string("'") + ZORVIK_EXPORT_PROBE + "' " + arguments;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) run.output += buffer;
    run.status = pclose(pipe);
    return run;
}

std::string expectedOpen(int opened, int error) {
    return std::to_string(opened) + " " + std::to_string(error) + "\n";
}

// Opens path through the layer over the system library twice: in this test
// binary, which does not export the names (the library's internal calls stay
// inside it), and in the probe, which does (they land in the layer). Both
// must give null and the error without crashing or leaking (the sanitizer
// build fails the probe's exit status on a leak).
void expectOpenFails(const std::string& path, int error) {
    SCOPED_TRACE(path);
    hid_device* device = hid_open_path(path.c_str());
    EXPECT_EQ(device, nullptr);
    EXPECT_EQ(hid_last_open_error(), error);
    hid_close(device);

    ProbeRun run = runProbe("open " + path);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, expectedOpen(0, error));
}

// /dev/null opens but is no hidraw node: the system library's hid_open_path
// then closes its half-opened device and goes on using it.
TEST(HidrawBackend, OpenFailuresGiveNullAndTheError) {
    expectOpenFails("/dev/null", ENOTTY);
    expectOpenFails("/nonexistent/hidraw0", ENOENT);
}

TEST(HidrawBackend, PermissionRefusedIsReportedAsEacces) {
    // A file that its owner may not open, or for root a sysfs attribute
    // that refuses writing whatever the caller's rights.
    std::string path;
    std::string tempFile;
    if (geteuid() != 0) {
        char name[] = "/tmp/zorvik-hid-XXXXXX";
        int fd = mkstemp(name);
        ASSERT_GE(fd, 0);
        close(fd);
        chmod(name, 0);
        path = tempFile = name;
    } else {
        path = "/sys/kernel/uevent_seqnum";
    }
    int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    const int direct = fd < 0 ? errno : 0;
    if (fd >= 0) close(fd);
    if (direct == EACCES) expectOpenFails(path, EACCES);
    if (!tempFile.empty()) unlink(tempFile.c_str());
    if (direct != EACCES) {
        GTEST_SKIP() << "no path refuses permission on this machine (" << path << ")";
    }
}

// The system library's hid_enumerate calls hid_init, which in the probe
// binds to the layer's export while the layer is inside the backend. Both
// ways list the same nodes of this machine (often none).
TEST(HidrawBackend, EnumerationWithAndWithoutTheExportsAgrees) {
    int count = 0;
    hid_device_info* list = hid_enumerate(0, 0);
    for (hid_device_info* e = list; e; e = e->next) {
        ++count;
        EXPECT_EQ(e->serial_number, nullptr);
        EXPECT_EQ(e->manufacturer_string, nullptr);
        EXPECT_EQ(e->product_string, nullptr);
    }
    hid_free_enumeration(list);

    ProbeRun run = runProbe("enumerate");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, std::to_string(count) + "\n");
}

}  // namespace
