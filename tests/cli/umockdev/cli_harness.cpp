// The command line as a process of its own on one emulated device: plugs the
// device on a fresh umockdev testbed, runs cli::main with the remaining
// arguments on the process's own stdout and stderr, then writes what the
// device runs afterwards to a report file. Runs under umockdev-wrapper.
//   cli_harness mouse-dcdu|dongle-23dg fast|paced <report file> -- <options>
// paced: the device takes reports at USB full speed (one per millisecond), so
// that an update lasts long enough to be interrupted from outside.
#include <signal.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "cli/cli.h"
#include "devices/device_tables.h"
#include "emulator/emu_device.h"
#include "emulator/umockdev_attachment.h"
#include "update/image_store.h"

namespace {

struct Kind {
    const char* name;
    UpdateTarget target;
    uint8_t dcduFamily;
    uint16_t newVersion;  // what the product carries for it
};
constexpr Kind kKinds[] = {{"mouse-dcdu", Mouse, 1, 0x1016}, {"dongle-23dg", Dongle, 0, 0x0125}};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5 || std::strcmp(argv[4], "--") != 0) {
        std::fprintf(stderr, "usage: %s <device> fast|paced <report file> -- <options>\n", argv[0]);
        return 125;
    }
    const Kind* kind = nullptr;
    for (const Kind& k : kKinds)
        if (std::strcmp(argv[1], k.name) == 0) kind = &k;
    if (!kind) {
        std::fprintf(stderr, "cli_harness: unknown device %s\n", argv[1]);
        return 125;
    }

    emu::UmockdevAttachment attachment;
    emu::Scenario scenario;
    scenario.newFirmwareVersion = kind->newVersion;
    scenario.timingModel = std::strcmp(argv[2], "paced") == 0;
    for (int n = 1; n <= (kind->dcduFamily ? 1 : 2); ++n) {
        const update::FirmwareImage image = update::lookupImage(kind->target, kind->dcduFamily, n);
        scenario.expectedImages.emplace_back(image.data, image.data + image.length);
    }
    auto device = std::make_unique<emu::EmulatedDevice>(
        attachment, emu::firstNormalRow(kind->target, kind->dcduFamily), 0x0101, scenario);
    device->connect();
    if (!device->waitForMode(emu::Mode::Normal, std::chrono::seconds(5))) {
        std::fprintf(stderr, "cli_harness: the device did not appear\n");
        return 125;
    }

    // GLib's sockets under the testbed set SIGPIPE to "ignore"; a shell
    // user's process starts with the default, which ends it.
    ::signal(SIGPIPE, SIG_DFL);
    // argv[4] ("--") stands in for the program name.
    const int code = cli::main(argc - 4, argv + 4);

    const emu::Recording recording = device->recording();
    std::FILE* report = std::fopen(argv[3], "w");
    if (!report) return 125;
    std::fprintf(report, "firmware %04X updates %u errors %zu\n", device->firmwareVersion(),
                 recording.firmwareUpdates, recording.protocolErrors.size());
    std::fclose(report);
    return code;
}
