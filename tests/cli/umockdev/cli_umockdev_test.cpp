// The command line on emulated /dev/hidraw nodes, with the product's hidraw
// backend, udev monitor and workers: what --list shows and what --update does,
// down to the exit code and the firmware the device runs afterwards.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/cli.h"
#include "devices/device_tables.h"
#include "emulator/emu_device.h"
#include "tests/support/worker/cut_off_image.h"
#include "tests/support/umockdev/umockdev_fixture.h"
#include "update/image_store.h"

namespace {

using namespace umockdev_test;

// What one run of the command line left behind: its exit code and the full text of both streams.
// The code starts at -1, a value that none of the cases below expects.
struct CliResult {
    int code = -1;
    std::string out;
    std::string err;
};

// Captures what cli::run writes. A temporary file rather than a memory
// stream: under umockdev the preload closes streams behind
// ThreadSanitizer's back, which then trips over the next memory stream at the
// same address.
class CaptureFile {
public:
    // std::tmpfile returns null when it cannot make a file; the destructor and text() check for
    // that, and text() then yields an empty string.
    CaptureFile() : file_(std::tmpfile()) {}
    ~CaptureFile() {
        // Closing the stream also deletes the temporary file. std::fclose must not be given a null
        // pointer, hence the check.
        if (file_) std::fclose(file_);
    }
    std::FILE* file() { return file_; }
    // Reads the file back from its beginning, so it is meant for after the run: the read position
    // stays at the end, and writing again would need another reposition first.
    std::string text() {
        std::string out;
        if (!file_) return out;
        // What was written may still sit in the stream's buffer. C also demands a flush or a
        // reposition between writing and reading on the same stream.
        std::fflush(file_);
        std::rewind(file_);
        // The file is read in pieces of up to 4096 bytes. Each piece is appended by the count that
        // fread returned, so a short last piece adds no stale bytes and a NUL in the output
        // survives.
        char chunk[4096];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, file_)) > 0) out.append(chunk, n);
        return out;
    }

private:
    std::FILE* file_;
};

// Runs the command line inside the test process and blocks until it has ended. Each call has its
// own pair of captures, so the texts of two runs never mix. Whatever must happen during a run,
// such as plugging in a device or raising a signal, has to come from another thread.
CliResult runCli(const QStringList& args, bool terminal = false, cli::Limits limits = {}) {
    CaptureFile out, err;
    CliResult result;
    result.code = cli::run(args, cli::Streams{out.file(), err.file(), terminal}, limits);
    result.out = out.text();
    result.err = err.text();
    return result;
}

// The locale variables cli::run reads, for one scope; those of the tests'
// launcher come back afterwards.
class LocaleEnvironment {
public:
    // Clears the four variables before setting LANG, because LANGUAGE, LC_ALL and LC_MESSAGES take
    // precedence over LANG by convention: a launcher with LC_ALL set would otherwise decide the
    // language. With a null lang the four stay unset for the scope.
    explicit LocaleEnvironment(const char* lang) {
        for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
            const char* value = std::getenv(name);
            // The value is copied before the variable is unset, as the pointer from getenv need
            // not outlive the change. wasSet tells an unset variable from one set to the empty
            // string; both are saved with an empty value.
            saved_.push_back({name, value ? value : "", value != nullptr});
            ::unsetenv(name);
        }
        if (lang) ::setenv("LANG", lang, 1);
    }
    // Puts back each variable as it was. One that did not exist before is removed rather than set
    // to an empty string, so that later tests see the launcher's environment unchanged.
    ~LocaleEnvironment() {
        for (const Saved& s : saved_) {
            if (s.wasSet)
                ::setenv(s.name, s.value.c_str(), 1);
            else
                ::unsetenv(s.name);
        }
    }
    // A copy would restore the same variables a second time, at the end of its own scope, and
    // could undo a change made in between.
    LocaleEnvironment(const LocaleEnvironment&) = delete;
    LocaleEnvironment& operator=(const LocaleEnvironment&) = delete;

private:
    struct Saved {
        // Points at one of the string literals in the constructor's loop, which live as long as
        // the program, so no copy is needed.
        const char* name;
        std::string value;
        bool wasSet;
    };
    std::vector<Saved> saved_;
};

// Owns the emulated devices of a test. Tests that go through several cases empty the list between
// them, so that one case's devices are not found by the next.
class CliTest : public UmockdevTest {
protected:
    void TearDown() override { devices.clear(); }  // before the testbed goes

    // Attaches one emulated device and returns once it has reached its starting mode, so a run
    // that follows finds it ready. The reference stays valid until devices is cleared. A device
    // that does not come up in time is recorded as a failure, but the test goes on: an ASSERT
    // would need a function returning void.
    emu::EmulatedDevice& plug(const SupportedDevice& row, uint16_t version,
                              emu::Scenario scenario = {}, emu::DeviceOptions options = {}) {
        devices.push_back(std::make_unique<emu::EmulatedDevice>(attachment(), row, version,
                                                                std::move(scenario), options));
        emu::EmulatedDevice& device = *devices.back();
        device.connect();
        // The table row says which mode to wait for: a bootloader row never reports normal mode,
        // and waiting for the wrong one would use up the whole limit.
        EXPECT_TRUE(device.waitForMode(row.inBootloader ? emu::Mode::Bootloader : emu::Mode::Normal,
                                       kWaitLimit));
        return device;
    }

    // Held through pointers so that references handed out by plug survive when a further device
    // makes the vector grow.
    std::vector<std::unique_ptr<emu::EmulatedDevice>> devices;
};

// --- --list and --list --json ---

// The JSON fields of one device; firmware null stands for JSON null.
struct JsonFields {
    const char* target;
    const char* vendorId;
    const char* productId;
    const char* family;
    const char* mode;
    const char* firmware;
    const char* newVersion;
    // Either "ok" or "denied". The value "denied" also makes the text check compare the start of
    // the line instead of the whole.
    const char* access;
};

struct Expected {
    const char* line;  // the text line, or its start for refused devices
    JsonFields json;
};

// One set of plugged devices with the result wanted from both forms of --list. The exit code holds
// for the text and the JSON run alike, and expected follows the order of plugging.
struct ListCase {
    const char* name;
    std::vector<std::pair<const SupportedDevice*, bool>> plugged;  // row, refused
    int exitCode;
    std::vector<Expected> expected;
};
// GoogleTest finds this overload by argument type and prints the case's name in its messages;
// without it the parameter would appear as a dump of raw bytes.
void PrintTo(const ListCase& c, std::ostream* os) {
    *os << c.name;
}

// The version given to each listed device. It shows up as the four hex digits 1010 in the lines
// below.
constexpr uint16_t kListedVersion = 0x1010;

// What mouseTable[2] is expected to show: running 1010 while the updater carries 1016 for it.
const Expected kNormalMouse{"mouse   3A1F:1003  firmware 1010  new 1016  normal",
                            {"mouse", "3A1F", "1003", "DCDU", "normal", "1010", "1016", "ok"}};
// What mouseTable[4] is expected to show. Its new version 0125 needs the leading zero, in the text
// as well as in the JSON.
const Expected kSecondMouse{"mouse   3A1F:2001  firmware 1010  new 0125  normal",
                            {"mouse", "3A1F", "2001", "23DG", "normal", "1010", "0125", "ok"}};
// A device in its bootloader has no firmware version to show, although the test plugs it with
// kListedVersion: the text has no such column and the JSON has null.
const Expected kBootloaderDongle{
    "dongle  3A20:B001  in bootloader  new 0125",
    {"dongle", "3A20", "B001", "23DG", "bootloader", nullptr, "0125", "ok"}};
// The line stops at "/dev/hidraw" because the node's number is not fixed. The JSON still has
// firmware 1010, so the version is expected even for a node that may not be opened.
const Expected kRefusedMouse{"mouse   3A1F:1003  cannot be opened without permission (/dev/hidraw",
                             {"mouse", "3A1F", "1003", "DCDU", "normal", "1010", "1016", "denied"}};
const Expected kDcduDongle{"dongle  3A1F:5001  firmware 1010  new 4016  normal",
                           {"dongle", "3A1F", "5001", "DCDU", "normal", "1010", "4016", "ok"}};

class ListTest : public CliTest, public ::testing::WithParamInterface<ListCase> {};

// Lists the same plugged devices twice, as text and as JSON, and checks both against one table, so
// the two forms cannot drift apart.
TEST_P(ListTest, TextAndJsonShowEachDevice) {
    const ListCase& c = GetParam();
    for (const auto& [row, refused] : c.plugged) {
        emu::DeviceOptions options;
        // Access is refused per device, which lets one case mix a refused mouse with a dongle that
        // opens.
        options.permissionDenied = refused;
        plug(*row, kListedVersion, {}, options);
    }

    const CliResult text = runCli({QStringLiteral("--list")});
    EXPECT_EQ(text.code, c.exitCode) << text.out << text.err;
    // Dropping empty parts removes the piece after the final newline, so the number of lines
    // equals the number of devices, and empty output gives zero lines.
    const QStringList lines =
        QString::fromStdString(text.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Must stop the test on a mismatch, since the loop below indexes lines by the position in
    // expected.
    ASSERT_EQ(lines.size(), static_cast<qsizetype>(c.expected.size())) << text.out;
    for (size_t i = 0; i < c.expected.size(); ++i) {
        const QString want = QString::fromUtf8(c.expected[i].line);
        // A refused device is checked by the start of its line and by the path of the udev rule
        // that the line must name; any other device has to match to the last character.
        if (QLatin1String(c.expected[i].json.access) == QLatin1String("denied")) {
            EXPECT_TRUE(lines[i].startsWith(want)) << lines[i].toStdString();
            EXPECT_TRUE(
                lines[i].contains(QLatin1String("/usr/lib/udev/rules.d/70-zorvik-updater.rules")));
        } else {
            EXPECT_EQ(lines[i], want);
        }
    }
    // With nothing plugged standard output is empty and the message goes to the error stream, so
    // that scripts reading the list get no stray text.
    if (c.expected.empty()) {
        EXPECT_EQ(text.err, "zorvik-updater: No mouse or dongle found.\n");
    }

    const CliResult json = runCli({QStringLiteral("--list"), QStringLiteral("--json")});
    EXPECT_EQ(json.code, c.exitCode);
    QJsonParseError error;
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromStdString(json.out), &error);
    // With nothing plugged this still has to be valid JSON, an empty array: empty output would be
    // a parse error here.
    ASSERT_EQ(error.error, QJsonParseError::NoError) << json.out;
    ASSERT_TRUE(document.isArray());
    const QJsonArray array = document.array();
    ASSERT_EQ(array.size(), static_cast<qsizetype>(c.expected.size())) << json.out;
    // The keys come in their documented order.
    size_t keyAt = 0;
    // The order is checked on the raw text, as a parsed QJsonObject does not keep it. Each search
    // starts where the previous key was found, so a key that comes too early is missed. The quotes
    // and the colon in the pattern keep values such as "mouse" from matching, and also demand that
    // no space stands before the colon.
    for (const char* key : {"target", "vendor_id", "product_id", "family", "mode",
                            "firmware_version", "new_version", "path", "access"}) {
        // An empty array contains no keys to look for.
        if (c.expected.empty()) break;
        keyAt = json.out.find(std::string("\"") + key + "\":", keyAt);
        ASSERT_NE(keyAt, std::string::npos) << key << " in order in\n" << json.out;
    }
    for (size_t i = 0; i < c.expected.size(); ++i) {
        const JsonFields& e = c.expected[i].json;
        const QJsonObject o = array[static_cast<qsizetype>(i)].toObject();
        // Adds the expected text line to any failure below, which tells the devices of one case
        // apart.
        SCOPED_TRACE(c.expected[i].line);
        // Eight fields compared by value plus path; the count catches an added key that the single
        // comparisons would not notice.
        EXPECT_EQ(o.size(), 9);
        EXPECT_EQ(o[QStringLiteral("target")].toString(), QLatin1String(e.target));
        EXPECT_EQ(o[QStringLiteral("vendor_id")].toString(), QLatin1String(e.vendorId));
        EXPECT_EQ(o[QStringLiteral("product_id")].toString(), QLatin1String(e.productId));
        EXPECT_EQ(o[QStringLiteral("family")].toString(), QLatin1String(e.family));
        EXPECT_EQ(o[QStringLiteral("mode")].toString(), QLatin1String(e.mode));
        // The key has to be present with an explicit null. A missing key would read as undefined,
        // for which isNull() is false, so leaving the field out fails as well.
        if (e.firmware) {
            EXPECT_EQ(o[QStringLiteral("firmware_version")].toString(), QLatin1String(e.firmware));
        } else {
            EXPECT_TRUE(o[QStringLiteral("firmware_version")].isNull());
        }
        EXPECT_EQ(o[QStringLiteral("new_version")].toString(), QLatin1String(e.newVersion));
        // The node's number depends on what has been plugged before, so just the prefix is
        // compared.
        EXPECT_TRUE(o[QStringLiteral("path")].toString().startsWith(QLatin1String("/dev/hidraw")));
        EXPECT_EQ(o[QStringLiteral("access")].toString(), QLatin1String(e.access));
    }
}

// The exit codes to note: a refused mouse alone gives 4, but beside a dongle that opens the run
// gives 0, and nothing plugged gives 3. The lambda turns the case's name into the test's name, so
// names must be unique and may not contain spaces or dashes.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListTest,
    ::testing::Values(ListCase{"NormalMouse", {{&mouseTable[2], false}}, 0, {kNormalMouse}},
                      ListCase{"DongleInBootloader",
                               {{&emu::bootloaderRowOf(Dongle, 0), false}},
                               0,
                               {kBootloaderDongle}},
                      ListCase{"TwoMice",
                               {{&mouseTable[2], false}, {&mouseTable[4], false}},
                               0,
                               {kNormalMouse, kSecondMouse}},
                      ListCase{"RefusedMouse", {{&mouseTable[2], true}}, 4, {kRefusedMouse}},
                      ListCase{"RefusedMouseBesideADongle",
                               {{&mouseTable[2], true}, {&dongleTable[0], false}},
                               0,
                               {kRefusedMouse, kDcduDongle}},
                      ListCase{"NothingPlugged", {}, 3, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- --update ---

struct UpdateCase {
    // Becomes part of the test's name in UpdateCases, so it may hold letters, digits and
    // underscores but no spaces.
    const char* name;
    UpdateTarget target;
    // Nonzero selects the DCDU family, whose update is a single image; 0 selects 23DG, whose
    // update is two images. It is handed as it is to the image and row lookups.
    uint8_t dcduFamily;
    // Chooses the table row the device is plugged with: its bootloader row, or the first normal
    // one.
    bool inBootloader;
    uint16_t newVersion;  // what the updater announces for it
};
void PrintTo(const UpdateCase& c, std::ostream* os) {
    *os << c.name;
}

class UpdateTest : public CliTest {
protected:
    // A device of the case that boots `bootsInto` after a byte-exact update.
    emu::EmulatedDevice& plugForUpdate(const UpdateCase& c, uint16_t bootsInto,
                                       std::vector<emu::Fault> faults = {},
                                       uint16_t runs = 0x0101) {
        emu::Scenario scenario;
        // The version the emulated device reports after taking the update. Tests pass something
        // other than the carried version to see the check afterwards fail.
        scenario.newFirmwareVersion = bootsInto;
        // Images are numbered from 1: a DCDU device gets image 1, a 23DG device images 1 and 2.
        // They are the very bytes the updater carries, copied into the scenario, so the emulator
        // can tell a faithful transfer from a damaged one.
        for (int n = 1; n <= (c.dcduFamily ? 1 : 2); ++n) {
            const update::FirmwareImage image = update::lookupImage(c.target, c.dcduFamily, n);
            scenario.expectedImages.emplace_back(image.data, image.data + image.length);
        }
        scenario.faults = std::move(faults);
        const SupportedDevice& row = c.inBootloader ? emu::bootloaderRowOf(c.target, c.dcduFamily)
                                                    : emu::firstNormalRow(c.target, c.dcduFamily);
        // runs defaults to 0x0101, which is below the versions carried in these cases (0125, 1016
        // and 4016), so the version check lets the update begin without any flag.
        return plug(row, runs, std::move(scenario));
    }
};

// Returns a list by value, to which callers append further flags.
QStringList updateArgs(UpdateTarget target) {
    return {QStringLiteral("--update"),
            target == Mouse ? QStringLiteral("mouse") : QStringLiteral("dongle")};
}

// The English word as the program prints it in the middle of a line; it matches the argument that
// updateArgs passes to --update.
std::string name(UpdateTarget target) {
    return target == Mouse ? "mouse" : "dongle";
}

class UpdateCases : public UpdateTest, public ::testing::WithParamInterface<UpdateCase> {};

// The plain success path: exit code, last line, progress lines, and then what the device itself
// recorded, which does not depend on what the program claims.
TEST_P(UpdateCases, UpdatesAndVerifiesTheNewVersion) {
    const UpdateCase& c = GetParam();
    emu::EmulatedDevice& device = plugForUpdate(c, c.newVersion);

    const CliResult r = runCli(updateArgs(c.target));
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    char last[64];
    // %04X keeps the leading zero, so 0x0125 is looked for as "0125". The longest text, for a
    // dongle, is 30 characters and fits the buffer.
    std::snprintf(last, sizeof last, "%s updated: firmware %04X\n", name(c.target).c_str(),
                  c.newVersion);
    // Has to come before the substr: with shorter output the unsigned subtraction would wrap round
    // to a huge position and substr would throw.
    ASSERT_GE(r.out.size(), std::strlen(last)) << r.out;
    EXPECT_EQ(r.out.substr(r.out.size() - std::strlen(last)), last) << r.out;
    EXPECT_EQ(r.err, "");
    // Not a terminal: one line per ten per cent, in order, ending at 100.
    std::vector<std::string> steps;
    // Builds the ten lines from 10% to 100%. The trailing newline is part of each, so a percentage
    // followed by other text does not count.
    for (int tenth = 1; tenth <= 10; ++tenth)
        steps.push_back(name(c.target) + " update " + std::to_string(tenth * 10) + "%\n");
    // The position moves past each line found, so a step printed before its predecessor is not
    // found and the test stops there.
    size_t at = 0;
    for (const std::string& step : steps) {
        const size_t found = r.out.find(step, at);
        ASSERT_NE(found, std::string::npos) << step << " in\n" << r.out;
        at = found + step.size();
    }
    // A carriage return would mean the bar that is redrawn on a terminal, which has no place in a
    // file or a pipe.
    EXPECT_EQ(r.out.find('\r'), std::string::npos);

    EXPECT_EQ(device.firmwareVersion(), c.newVersion);
    // Taken once, so both checks below look at the same moment.
    const emu::Recording rec = device.recording();
    EXPECT_EQ(rec.firmwareUpdates, 1u);  // the images arrived byte for byte
    EXPECT_TRUE(rec.protocolErrors.empty());
}

// Both families and both targets from normal mode, and one device that already waits in its
// bootloader, where the switch is skipped.
INSTANTIATE_TEST_SUITE_P(Families, UpdateCases,
                         ::testing::Values(UpdateCase{"DcduMouse", Mouse, 1, false, 0x1016},
                                           UpdateCase{"Dg23Mouse", Mouse, 0, false, 0x0125},
                                           UpdateCase{"DcduDongle", Dongle, 1, false, 0x4016},
                                           UpdateCase{"Dg23Dongle", Dongle, 0, false, 0x0125},
                                           UpdateCase{"DcduMouseInBootloader", Mouse, 1, true,
                                                      0x1016}),
                         [](const auto& info) { return std::string(info.param.name); });

// The case most of the single tests below start from: a DCDU mouse in normal mode that is sent one
// image and should come back as 1016.
const UpdateCase kDcduMouse{"DcduMouse", Mouse, 1, false, 0x1016};

TEST_F(UpdateTest, OnATerminalTheBarIsRedrawnInPlace) {
    plugForUpdate(kDcduMouse, 0x1016);
    const CliResult r = runCli(updateArgs(Mouse), true);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("\rmouse update ["), std::string::npos) << r.out;
    // The bar ends at 100%, erasing what was behind it and below, with the
    // cursor at its start; its line is closed before the next text.
    const size_t end = r.out.find("] 100%\x1b[J\r");
    ASSERT_NE(end, std::string::npos) << r.out;
    // At most the two characters after the bar, enough for either line ending. substr cuts itself
    // short at the end of the output, so a missing newline shows up as a failed comparison, not as
    // an exception.
    const std::string after = r.out.substr(end + std::strlen("] 100%\x1b[J\r"), 2);
    EXPECT_TRUE(after.rfind("\n", 0) == 0 || after == "\r\n") << r.out;
    // The line-by-line progress must not appear beside the bar.
    EXPECT_EQ(r.out.find("update 10%\n"), std::string::npos);
}

TEST_F(UpdateTest, ADeviceBackWithAnotherVersionIsNotASuccess) {
    // The emulator takes the image as faithful but then reports 1015, one below the 1016 carried.
    // The transfer alone is thus no success: the version read after the restart decides.
    emu::EmulatedDevice& device = plugForUpdate(kDcduMouse, 0x1015);
    const CliResult r = runCli(updateArgs(Mouse));
    EXPECT_EQ(r.code, cli::kNotVerified) << r.out << r.err;
    EXPECT_NE(r.err.find("came back with firmware 1015, not 1016"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("updated: firmware"), std::string::npos);
    EXPECT_EQ(device.firmwareVersion(), 0x1015);
}

// The failure sentence says at which step and why, after the device's own
// misbehaviour.
TEST_F(UpdateTest, AFailedTransferSaysWhereAndWhyAndExitsOne) {
    // Tied to data frame 40 of image 1. With an offset of -1 the device acknowledges frame 40 as
    // 40 - 1 = 39, which is the number the expected message quotes.
    emu::Fault repeatedAck{emu::FaultKind::WrongAck, emu::onDataFrame(40, 1)};
    repeatedAck.ackOffset = -1;
    // Rounds up, at 64 bytes to a frame: 130 bytes give (130 + 63) / 64 = 3 frames, where plain
    // division would give 2 and lose the short last one. Computing it keeps the expected messages
    // right when the carried image changes its length.
    const auto dongleFrames = (update::lookupImage(Dongle, 0, 1).length + 63) / 64;
    struct Case {
        const char* name;
        UpdateCase device;
        emu::Fault fault;
        // A std::string, unlike in the other tables, because some messages are put together with
        // the number of frames.
        std::string err;
        const char* lang = nullptr;  // LANG, or the tests' C.UTF-8
    };
    // Faults at the start, in the middle and at the end of a transfer. The German and Japanese
    // cases repeat two of them, to show that step and cause are translated while numbers and
    // status values stay the same.
    const Case cases[] = {
        {"DcduLengthRefused", kDcduMouse,
         emu::Fault{emu::FaultKind::StatusZero, emu::onCommand(emu::proto::kDcduLength)},
         "zorvik-updater: Mouse update failed: image length: reply with status 0x00, expected "
         "0x01.\n"},
        {"Dg23AcknowledgementRepeated", UpdateCase{"Dg23Dongle", Dongle, 0, false, 0x0125},
         repeatedAck,
         "zorvik-updater: Dongle update failed: data frame 40 of " + std::to_string(dongleFrames) +
             " (image 1): acknowledgement for frame 39, expected 40.\n"},
        // The read fails as the node goes, a moment before udev stops listing it.
        {"Dg23GoneAtTheEnd", UpdateCase{"Dg23Dongle", Dongle, 0, false, 0x0125},
         emu::Fault{emu::FaultKind::DropOff, emu::onCommand(emu::proto::kDg23End2)},
         "zorvik-updater: Dongle update failed: image 2 end: the device is gone.\n"},
        // The step and cause in the user's language too, the values as they are.
        {"Dg23AcknowledgementRepeatedGerman", UpdateCase{"Dg23Dongle", Dongle, 0, false, 0x0125},
         repeatedAck,
         "zorvik-updater: Aktualisierung des Dongles fehlgeschlagen: Datenrahmen 40 von " +
             std::to_string(dongleFrames) + " (Image 1): Bestätigung für Rahmen 39, erwartet 40.\n",
         "de_DE.UTF-8"},
        {"DcduLengthRefusedJapanese", kDcduMouse,
         emu::Fault{emu::FaultKind::StatusZero, emu::onCommand(emu::proto::kDcduLength)},
         "zorvik-updater: マウスの更新に失敗しました：イメージの長さ：応答のステータスが 0x00 "
         "です（期待値 0x01）。\n",
         "ja_JP.UTF-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case's device has to be gone first: two mice or two dongles at once make
        // the program refuse the update.
        devices.clear();
        emu::EmulatedDevice& device = plugForUpdate(c.device, c.device.newVersion, {c.fault});
        // Lives until the end of this round, so the run sees the case's language and the next
        // round starts from the launcher's variables again.
        const LocaleEnvironment locale(c.lang);
        const CliResult r = runCli(updateArgs(c.device.target));
        EXPECT_EQ(r.code, cli::kExitUpdateFailed) << r.out << r.err;
        // The whole error stream is compared, so an additional line fails too.
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out.find("updated: firmware"), std::string::npos);
        // The device's own count: a transfer that broke off must not have been taken as an update.
        EXPECT_EQ(device.recording().firmwareUpdates, 0u);
    }
}

// The image went in, but the device does not come back with the version
// carried: in its bootloader (which refused the image), not at all within
// the bound, or with another version. Exit 6, and the error line says which.
TEST_F(UpdateTest, ADeviceThatDoesNotComeBackWithTheNewVersionIsNotVerified) {
    struct Case {
        const char* name;
        UpdateCase device;
        bool rejected;            // the bootloader refuses the image
        uint16_t bootsInto;       // after an accepted image
        unsigned restartDelayMs;  // how long it stays away after Finish
        // How long the run waits for the device to return. The message depends on it: 1000 is
        // written as "1 s", while 1500 is no whole number of seconds and is written as "1500 ms".
        int limitMs;
        const char* err;
        const char* lang = nullptr;  // LANG, or the tests' C.UTF-8
    };
    const UpdateCase dg23Dongle{"Dg23Dongle", Dongle, 0, false, 0x0125};
    // A restart delay of 600000 ms is ten minutes, far beyond the limits of 1000 and 1500 ms, so
    // those devices stay away for the whole run. With 20 ms the device is back long before its
    // limit, and the result depends on what it comes back as.
    const Case cases[] = {
        {"RejectedDcduMouse", kDcduMouse, true, 0x1016, 20, 3000,
         "zorvik-updater: The mouse came back in its bootloader, not with firmware 1016.\n"},
        {"Rejected23dgDongle", dg23Dongle, true, 0x0125, 20, 3000,
         "zorvik-updater: The dongle came back in its bootloader, not with firmware 0125.\n"},
        {"NotBack", kDcduMouse, false, 0x1016, 600000, 1000,
         "zorvik-updater: The mouse did not come back within 1 s.\n"},
        {"NotBackInAFraction", kDcduMouse, false, 0x1016, 600000, 1500,
         "zorvik-updater: The mouse did not come back within 1500 ms.\n"},
        // The unit is the sentence's, in the user's language.
        {"NotBackJapanese", kDcduMouse, false, 0x1016, 600000, 1000,
         "zorvik-updater: マウスが 1 秒以内に戻ってきませんでした。\n", "ja_JP.UTF-8"},
        {"NotBackInAFractionChinese", kDcduMouse, false, 0x1016, 600000, 1500,
         "zorvik-updater: 鼠标未在 1500 毫秒内重新连接。\n", "zh_CN.UTF-8"},
        {"OtherVersion", dg23Dongle, false, 0x0124, 20, 15000,
         "zorvik-updater: The dongle came back with firmware 0124, not 0125.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        devices.clear();
        emu::EmulatedDevice& device = plugForUpdate(c.device, c.bootsInto);
        // A fresh scenario, handed over below in place of the one from plugForUpdate. It names
        // expected images just for the cases that are to be rejected.
        emu::Scenario scenario;
        scenario.newFirmwareVersion = c.bootsInto;
        scenario.restartDelayMs = c.restartDelayMs;
        // Makes the bootloader refuse the transfer: it expects 100 bytes of 0xA5 for each image,
        // which the real images do not match. There is one entry for DCDU and two for 23DG, as
        // many as the updater sends.
        if (c.rejected)
            scenario.expectedImages.assign(c.device.dcduFamily ? 1 : 2,
                                           std::vector<uint8_t>(100, 0xA5));
        device.setScenario(scenario);
        const LocaleEnvironment locale(c.lang);
        const CliResult r = runCli(updateArgs(c.device.target), false, {c.limitMs});
        EXPECT_EQ(r.code, cli::kNotVerified) << r.out << r.err;
        EXPECT_EQ(r.err, c.err);
        // The waiting line is looked for in English, so the translated cases leave it out.
        if (!c.lang) {
            EXPECT_NE(r.out.find("Firmware written; waiting for the"), std::string::npos) << r.out;
        }
        EXPECT_EQ(r.out.find("updated: firmware"), std::string::npos) << r.out;
        // An accepted image counts as one update even when the device never returns: the count
        // concerns the image, the exit code the restart.
        EXPECT_EQ(device.recording().firmwareUpdates, c.rejected ? 0u : 1u);
    }
}

// A second mouse, already at the new version, plugged in as the first one
// restarts: it must not stand in for the mouse that was written, whether that
// one's image was rejected, it came back on its old firmware or not at all.
TEST_F(UpdateTest, AnotherMouseAtTheNewVersionDoesNotVerifyTheOneWritten) {
    struct Case {
        const char* name;
        bool rejected;              // the bootloader refuses the image
        // Leaves the scenario's new version unset, and the device starts again with the 0101 it
        // was plugged with.
        bool keepsItsFirmware;      // an accepted image boots the old firmware
        unsigned restartDelayMs;    // how long it stays away after Finish
        int limitMs;
        const char* err;
    };
    // Three ways for the written mouse to fail while a mouse with 1016 is present. The messages
    // must describe the written one; taking the other for it would give a success instead.
    const Case cases[] = {
        {"Rejected", true, false, 20, 3000,
         "zorvik-updater: The mouse came back in its bootloader, not with firmware 1016.\n"},
        {"BackOnItsOldFirmware", false, true, 20, 3000,
         "zorvik-updater: The mouse came back with firmware 0101, not 1016.\n"},
        {"NeverBack", false, false, 600000, 1000,
         "zorvik-updater: The mouse did not come back within 1 s.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        devices.clear();
        emu::EmulatedDevice& written = plugForUpdate(kDcduMouse, 0x1016);
        emu::Scenario scenario;
        // Without a new version in the scenario the emulated mouse comes back as it was, which is
        // what the "firmware 0101, not 1016" message relies on.
        if (!c.keepsItsFirmware) scenario.newFirmwareVersion = 0x1016;
        scenario.restartDelayMs = c.restartDelayMs;
        if (c.rejected) scenario.expectedImages.assign(1, std::vector<uint8_t>(100, 0xA5));
        written.setScenario(scenario);

        // The other mouse arrives once the first has taken its Finish.
        std::unique_ptr<emu::EmulatedDevice> other;
        // The run blocks this thread, so the second mouse has to come from another. It may not be
        // there from the start, because two mice make the program refuse before it writes
        // anything.
        std::thread plugger([&] {
            // A deadline keeps the thread from polling for ever if the update never reaches its
            // Finish. The other mouse is then plugged in all the same, and the checks on the
            // result show what went wrong.
            const auto until = std::chrono::steady_clock::now() + kWaitLimit;
            while (written.recording().finishes == 0 && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            other = std::make_unique<emu::EmulatedDevice>(
                attachment(), emu::firstNormalRow(Mouse, 1), 0x1016);
            other->connect();
        });
        const CliResult r = runCli(updateArgs(Mouse), false, {c.limitMs});
        // Join before any ASSERT: one that returned early would destroy a thread still joinable,
        // which ends the process. It also makes the plugger's write to other visible here without
        // a lock.
        plugger.join();
        ASSERT_TRUE(other);
        // Both mice are the same model, so the port is what tells them apart; the test would mean
        // nothing if they shared one.
        EXPECT_NE(other->portPath(), written.portPath());
        // Confirms that the second mouse really was there as a working device, and so could have
        // been mistaken for the first.
        EXPECT_TRUE(other->waitForMode(emu::Mode::Normal, kWaitLimit));
        EXPECT_EQ(r.code, cli::kNotVerified) << r.out << r.err;
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out.find("mouse updated"), std::string::npos) << r.out;
        EXPECT_EQ(other->recording().frames.size(), 0u);  // never written
        other.reset();
    }
}

// The mouse switched to its bootloader does not come back on its port while
// another mouse in its bootloader appears on another: that one is never
// written, and the update fails as for a bootloader that never appeared,
// also when the mouse itself comes back once the search has given up.
TEST_F(UpdateTest, AnotherMouseInItsBootloaderIsNeverWritten) {
    // Both rounds run the same update; they differ in what the mouse does after the program has
    // given up.
    for (const bool backLate : {false, true}) {
        SCOPED_TRACE(backLate ? "back after the search" : "never back");
        devices.clear();
        emu::Scenario scenario;
        // After the switch command the mouse leaves the bus and does not return by itself, which
        // keeps it in Mode::Off until the test connects it again.
        scenario.bootloaderNeverAppears = true;
        emu::EmulatedDevice& mouse = plug(emu::firstNormalRow(Mouse, 1), 0x1010, scenario);
        std::unique_ptr<emu::EmulatedDevice> other;
        std::thread plugger([&] {
            // Waits until the mouse has left, so that the other one appears while the program is
            // looking for a bootloader. If it never leaves, other stays null and the ASSERT after
            // the join reports it.
            if (!mouse.waitForMode(emu::Mode::Off, kWaitLimit)) return;
            other = std::make_unique<emu::EmulatedDevice>(attachment(),
                                                          emu::bootloaderRowOf(Mouse, 1), 0x0101);
            other->connect();
        });
        const CliResult r = runCli(updateArgs(Mouse), false);
        plugger.join();
        ASSERT_TRUE(other);
        EXPECT_NE(other->portPath(), mouse.portPath());
        if (backLate) {
            // The run has already returned at this point. The frame count below then shows that
            // nothing more was sent to the mouse on its late return.
            mouse.connect();
            EXPECT_TRUE(mouse.waitForMode(emu::Mode::Bootloader, kWaitLimit));
        }
        EXPECT_EQ(r.code, cli::kExitUpdateFailed) << r.out << r.err;
        // rfind with position 0 tests for a prefix; the rest of the sentence is left open.
        EXPECT_EQ(r.err.rfind("zorvik-updater: The mouse did not switch to its bootloader;", 0), 0u)
            << r.err;
        EXPECT_EQ(r.out.find("mouse updated"), std::string::npos) << r.out;
        EXPECT_EQ(other->recording().frames.size(), 0u);  // never written
        // One frame and no more: the mouse was told to switch, but no image data went out to any
        // device.
        EXPECT_EQ(mouse.recording().frames.size(), 1u);   // the switch frame
        other.reset();
    }
}

// A bootloader that an earlier run left in the middle of an image takes the
// new Start for image data: the error line says to replug, and after the
// replug the update goes through.
TEST_F(UpdateTest, AFailedStartOnACutOffImageSaysToReplug) {
    struct Case {
        UpdateCase device;
        const char* err;
    };
    // The two families fail differently on the same condition. The DCDU bootloader gives no reply
    // to the new Start, while the 23DG one replies with something whose tag is 4 where "23DG" is
    // expected. Both messages must end in the same advice.
    const Case cases[] = {
        {UpdateCase{"DcduMouseInBootloader", Mouse, 1, true, 0x1016},
         "zorvik-updater: Mouse update failed: Start: no reply after 5000 polls; unplug it, plug "
         "it in again and retry.\n"},
        {UpdateCase{"Dg23DongleInBootloader", Dongle, 0, true, 0x0125},
         "zorvik-updater: Dongle update failed: Start: reply with tag 0x00000004, expected "
         "\"23DG\"; unplug it, plug it in again and retry.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device.name);
        devices.clear();
        emu::EmulatedDevice& device = plugForUpdate(c.device, c.device.newVersion);
        // Leaves the bootloader waiting for the rest of an image before the program starts.
        // Without that state the first update would simply succeed, so the test stops if it cannot
        // be reached.
        ASSERT_TRUE(cutOffImage(device, c.device.dcduFamily));
        const CliResult failed = runCli(updateArgs(c.device.target));
        EXPECT_EQ(failed.code, cli::kExitUpdateFailed) << failed.out << failed.err;
        EXPECT_EQ(failed.err, c.err);

        // Stands for the user's replug, which the message asks for. The emulated bootloader
        // forgets the half-received image with it, and the wait below makes sure that it is back
        // before the retry.
        device.disconnect();
        device.connect();
        ASSERT_TRUE(device.waitForMode(emu::Mode::Bootloader, kWaitLimit));
        // The same device and the same arguments as before, so the replug is the one thing that
        // turns the failure into a success.
        const CliResult retried = runCli(updateArgs(c.device.target));
        EXPECT_EQ(retried.code, cli::kOk) << retried.out << retried.err;
        EXPECT_EQ(device.firmwareVersion(), c.device.newVersion);
    }
}

// Refusals happen before anything is written.
TEST_F(UpdateTest, RefusalsWriteNothing) {
    struct Case {
        const char* name;
        std::vector<std::pair<const SupportedDevice*, bool>> plugged;  // row, refused
        UpdateTarget target;
        int code;
        // The start of the error output; further text may follow.
        const char* err;
    };
    // NoMouse has a dongle plugged in, which must not be taken for a mouse. TwoDongles pairs a
    // normal dongle with one of the other kind in its bootloader: both count as dongles, whatever
    // their mode.
    const Case cases[] = {
        {"NoMouse",
         {{&dongleTable[0], false}},
         Mouse,
         cli::kNoDevice,
         "zorvik-updater: No mouse found.\n"},
        {"NoDongle", {}, Dongle, cli::kNoDevice, "zorvik-updater: No dongle found.\n"},
        {"TwoMice",
         {{&mouseTable[2], false}, {&mouseTable[4], false}},
         Mouse,
         cli::kRefused,
         "zorvik-updater: Failed:Two or more mouse detected\n"},
        {"TwoDongles",
         {{&dongleTable[0], false}, {&emu::bootloaderRowOf(Dongle, 1), false}},
         Dongle,
         cli::kRefused,
         "zorvik-updater: Failed:Two or more dongle detected\n"},
        {"RefusedMouse",
         {{&mouseTable[2], true}},
         Mouse,
         cli::kAccessDenied,
         "zorvik-updater: Your device was found but cannot be opened without permission.\n"
         "zorvik-updater: Install the udev rule\n"
         "zorvik-updater: /usr/lib/udev/rules.d/70-zorvik-updater.rules,\n"
         "zorvik-updater: then unplug and replug the device.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        devices.clear();
        for (const auto& [row, refused] : c.plugged) {
            emu::DeviceOptions options;
            options.permissionDenied = refused;
            plug(*row, 0x0101, {}, options);
        }
        const CliResult r = runCli(updateArgs(c.target));
        EXPECT_EQ(r.code, c.code) << r.out << r.err;
        EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
        // A terminal of 80 columns shows each line whole.
        std::istringstream lines(r.err);
        // std::getline drops the newline, so 80 is the visible width. size() counts bytes, which
        // equal columns as long as the text is plain ASCII.
        for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
        // Looks at each plugged device, including those that were not asked for.
        for (const auto& device : devices) EXPECT_TRUE(device->recording().frames.empty());
    }
}

// The version the device runs against the one carried, before anything is
// sent: the same one is left alone unless forced, a newer one is not
// replaced by an older one unless allowed; a device in its bootloader has no
// version and is written.
TEST_F(UpdateTest, VersionGuardsDecideBeforeTheBootloader) {
    struct Case {
        const char* name;
        UpdateCase device;  // newVersion: what the updater carries for it
        // The version the device reports before the update, which is compared with the one
        // carried.
        uint16_t runs;
        QStringList flags;
        int code;
        bool written;
        const char* out;  // the last line of stdout, or empty
        const char* err;  // all of stderr
    };
    const UpdateCase dg23Dongle{"Dg23Dongle", Dongle, 0, false, 0x0125};
    const UpdateCase dcduDongle{"DcduDongle", Dongle, 1, false, 0x4016};
    const UpdateCase bootloaderMouse{"DcduMouseInBootloader", Mouse, 1, true, 0x1016};
    // Shared by the cases with and without --force: that flag must not change the refusal of a
    // newer device.
    const char* const mouseNewer =
        "zorvik-updater: mouse firmware 1017 is newer than 1016; see --allow-older\n";
    const char* const mouseSame =
        "mouse already runs firmware 1016; nothing to do (--force writes it again)\n";
    const char* const mouseUpdated = "mouse updated: firmware 1016\n";
    const QString force = QStringLiteral("--force");
    const QString allowOlder = QStringLiteral("--allow-older");
    // Each flag lifts just its own guard: --force the one for the same version, --allow-older the
    // one for a newer device. 0xA000 has its top bit set and counts as newer than 0x4016 only in
    // an unsigned comparison. The bootloader case is given 0x1016, equal to the carried version,
    // and is written nonetheless.
    const Case cases[] = {
        {"Same", kDcduMouse, 0x1016, {}, 0, false, mouseSame, ""},
        {"SameDg23Dongle",
         dg23Dongle,
         0x0125,
         {},
         0,
         false,
         "dongle already runs firmware 0125; nothing to do (--force writes it again)\n",
         ""},
        {"SameForced", kDcduMouse, 0x1016, {force}, 0, true, mouseUpdated, ""},
        {"SameAllowOlderIsNotForce", kDcduMouse, 0x1016, {allowOlder}, 0, false, mouseSame, ""},
        {"Older", kDcduMouse, 0x1010, {}, 0, true, mouseUpdated, ""},
        {"OlderDg23Dongle", dg23Dongle, 0x0124, {}, 0, true, "dongle updated: firmware 0125\n", ""},
        {"Newer", kDcduMouse, 0x1017, {}, cli::kDeviceNewer, false, "", mouseNewer},
        {"NewerForceIsNotAllowOlder",
         kDcduMouse,
         0x1017,
         {force},
         cli::kDeviceNewer,
         false,
         "",
         mouseNewer},
        {"NewerAllowed", kDcduMouse, 0x1017, {allowOlder}, 0, true, mouseUpdated, ""},
        {"NewerDcduDongle",
         dcduDongle,
         0xA000,
         {},
         cli::kDeviceNewer,
         false,
         "",
         "zorvik-updater: dongle firmware A000 is newer than 4016; see --allow-older\n"},
        {"InBootloader", bootloaderMouse, 0x1016, {}, 0, true, mouseUpdated, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        devices.clear();
        // Whatever it runs now, the device boots the carried version after a faithful update, so a
        // change of version proves that it was written.
        emu::EmulatedDevice& device = plugForUpdate(c.device, c.device.newVersion, {}, c.runs);
        const CliResult r = runCli(updateArgs(c.device.target) + c.flags);
        EXPECT_EQ(r.code, c.code) << r.out << r.err;
        EXPECT_EQ(r.err, c.err);
        const std::string last(c.out);
        // An empty expectation means that nothing at all was printed. Otherwise just the end is
        // compared, as progress lines come before it when the device is written.
        if (last.empty()) {
            EXPECT_EQ(r.out, "");
        } else {
            ASSERT_GE(r.out.size(), last.size()) << r.out;
            EXPECT_EQ(r.out.substr(r.out.size() - last.size()), last) << r.out;
        }
        const emu::Recording rec = device.recording();
        if (c.written) {
            EXPECT_EQ(rec.firmwareUpdates, 1u);
            EXPECT_EQ(device.firmwareVersion(), c.device.newVersion);
        } else {
            // Not even the switch to the bootloader.
            EXPECT_TRUE(rec.frames.empty());
            EXPECT_EQ(rec.bootloaderEntries, 0u);
            // The device still runs what it was plugged with, so it was left alone.
            EXPECT_EQ(device.firmwareVersion(), c.runs);
        }
    }
}

// In the user's language each line is a sentence of its own for the device,
// which it names in the language's word, with the grammar that word needs
// (German "die Maus ... sie", "der Dongle ... ihn").
TEST_F(UpdateTest, SentencesNameTheDeviceInTheUsersLanguage) {
    struct Case {
        const char* name;
        const char* lang;
        UpdateCase device;
        uint16_t runs;
        // Kept apart from the device's own target, so that a case can ask for a mouse while a
        // dongle is plugged in, as ChineseNoMouse does.
        UpdateTarget asked;  // --update's
        int code;
        std::vector<std::string> out;  // found in this order
        std::string err;               // all of stderr
    };
    const UpdateCase dg23DongleInBootloader{"Dg23DongleInBootloader", Dongle, 0, true, 0x0125};
    const UpdateCase dg23Dongle{"Dg23Dongle", Dongle, 0, false, 0x0125};
    const UpdateCase dcduDongle{"DcduDongle", Dongle, 1, false, 0x4016};
    const Case cases[] = {
        {"GermanMouse",
         "de_DE.UTF-8",
         kDcduMouse,
         0x0101,
         Mouse,
         cli::kOk,
         {"Die Maus (3A1F:1001, Firmware 0101) wird auf Firmware 1016 aktualisiert.\n"
          "Ziehen Sie sie nicht ab.\n",
          "Maus-Aktualisierung 10%\n", "Maus-Aktualisierung 100%\n",
          "Firmware geschrieben; warte auf den Neustart der Maus.\n",
          "Maus aktualisiert: Firmware 1016\n"},
         ""},
        {"JapaneseDongleInBootloader",
         "ja_JP.UTF-8",
         dg23DongleInBootloader,
         0x0101,
         Dongle,
         cli::kOk,
         {"ドングル (3A20:B001、ブートローダー動作中) をファームウェア 0125 に更新しています。\n"
          "抜かないでください。\n",
          "ドングルの更新 100%\n",
          "ファームウェアを書き込みました。ドングルの再起動を待っています。\n",
          "ドングルを更新しました：ファームウェア 0125\n"},
         ""},
        {"GermanDongle",
         "de_DE.UTF-8",
         dg23Dongle,
         0x0101,
         Dongle,
         cli::kOk,
         {"Der Dongle (3A1F:6001, Firmware 0101) wird auf Firmware 0125 aktualisiert.\n"
          "Ziehen Sie ihn nicht ab.\n",
          "Dongle aktualisiert: Firmware 0125\n"},
         ""},
        {"FrenchMouseAlreadyUpdated",
         "fr_FR.UTF-8",
         kDcduMouse,
         0x1016,
         Mouse,
         cli::kOk,
         {"La souris exécute déjà le firmware 1016\u202f; rien à faire (--force le réécrit)\n"},
         ""},
        {"SpanishDongleNewer",
         "es_ES.UTF-8",
         dcduDongle,
         0xA000,
         Dongle,
         cli::kDeviceNewer,
         {},
         "zorvik-updater: el firmware A000 del dongle es más reciente que 4016; véase "
         "--allow-older\n"},
        {"ChineseNoMouse",
         "zh_CN.UTF-8",
         dg23Dongle,
         0x0101,
         Mouse,
         cli::kNoDevice,
         {},
         "zorvik-updater: 未找到鼠标。\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        devices.clear();
        emu::EmulatedDevice& device = plugForUpdate(c.device, c.device.newVersion, {}, c.runs);
        const LocaleEnvironment locale(c.lang);
        const CliResult r = runCli(updateArgs(c.asked));
        EXPECT_EQ(r.code, c.code) << r.out << r.err;
        EXPECT_EQ(r.err, c.err);
        // Other text may stand between the pieces, but each must begin after the end of the one
        // before.
        size_t at = 0;
        for (const std::string& line : c.out) {
            const size_t found = r.out.find(line, at);
            ASSERT_NE(found, std::string::npos) << line << " in\n" << r.out;
            at = found + line.size();
        }
        if (c.out.empty()) {
            EXPECT_EQ(r.out, "");
        }
        // One update is expected if the run succeeded and the device was not yet at the new
        // version. The German mouse goes from 0101 to 1016 and counts 1; the French one already
        // runs 1016 and counts 0 despite exit code 0; the Spanish one ends with another code and
        // counts 0.
        EXPECT_EQ(device.recording().firmwareUpdates,
                  c.code == cli::kOk && c.runs != c.device.newVersion ? 1u : 0u);
    }
}

// -v: the session's own debug lines on the error stream, and none without it.
TEST_F(UpdateTest, VerboseAddsDebugLinesToTheErrorStream) {
    // The mouse already runs the carried version, so --update has nothing to do. It stays
    // unchanged from case to case, and one device serves them all.
    plugForUpdate(kDcduMouse, 0x1016, {}, 0x1016);
    struct Case {
        QStringList args;
        bool debug;
    };
    // Uses the short form after the command and the long form before it; both must work in either
    // kind of run.
    const Case cases[] = {
        {updateArgs(Mouse), false},
        {updateArgs(Mouse) << QStringLiteral("-v"), true},
        {{QStringLiteral("--list")}, false},
        {{QStringLiteral("--verbose"), QStringLiteral("--list")}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const CliResult r = runCli(c.args);
        EXPECT_EQ(r.code, 0) << r.out << r.err;
        // Compares whether the line was found with whether it is wanted, so one statement checks
        // its presence and its absence.
        EXPECT_EQ(r.err.find("zorvik.debug: mouse report: firmware 1016\n") != std::string::npos,
                  c.debug)
            << r.err;
        // This matters most for the runs without the flag: there no debug line of any kind may
        // appear, not just the one above.
        EXPECT_EQ(r.err.find("zorvik.debug") != std::string::npos, c.debug) << r.err;
    }
}

// Ctrl-C, Ctrl-\ (SIGQUIT), a script's SIGTERM or a closed terminal's SIGHUP
// while the image is being written: the write goes on, the user is told so, and the
// result and its exit code are those of the update.
class InterruptTest : public UpdateTest, public ::testing::WithParamInterface<int> {};

TEST_P(InterruptTest, DuringTheTransferLetsTheUpdateFinish) {
    emu::EmulatedDevice& device = plugForUpdate(kDcduMouse, 0x1016);
    // Set once the signal has been sent. If the transfer never gets that far it stays false and
    // the ASSERT below fails, so the test cannot pass on an update that nobody interrupted.
    std::atomic<bool> interrupted{false};
    // Watches the device from a second thread, because the update keeps this one busy.
    std::thread interrupter([&] {
        const bool midTransfer = waitUntil(
            [&] {
                // Twenty frames into the first image put the signal inside the transfer. The check
                // for an empty list comes first, as front() on an empty vector is undefined.
                const emu::Recording rec = device.recording();
                return !rec.images.empty() && rec.images.front().framesReceived >= 20;
            },
            60s);
        // The signal goes to the process itself, as it would from a terminal or a script. By
        // default each of the four would end the process, so the test reaches its checks only if
        // the program handles them while it writes.
        if (midTransfer) {
            ::kill(::getpid(), GetParam());
            interrupted = true;
        }
    });
    const CliResult r = runCli(updateArgs(Mouse));
    // Must precede the ASSERT, which could otherwise return while the thread is still joinable.
    interrupter.join();
    ASSERT_TRUE(interrupted);
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    const size_t finishing = r.out.find("the update is finishing");
    const size_t done = r.out.find("mouse updated: firmware 1016\n");
    ASSERT_NE(finishing, std::string::npos) << r.out;
    ASSERT_NE(done, std::string::npos) << r.out;
    // The notice has to come before the final line, since it tells the user why the program has
    // not stopped yet.
    EXPECT_LT(finishing, done);
    EXPECT_EQ(device.recording().firmwareUpdates, 1u);
    EXPECT_EQ(device.firmwareVersion(), 0x1016);
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptTest,
                         ::testing::Values(SIGINT, SIGQUIT, SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // sigabbrev_np, a GNU extension, gives the name without its prefix,
                             // such as INT for SIGINT, which suits a test name. It returns null
                             // for an unknown number, and a std::string cannot be made from that,
                             // so only real signals belong in the list.
                             return std::string(sigabbrev_np(info.param));
                         });

}  // namespace

// One core application for the whole binary, as the executable has.
int main(int argc, char** argv) {
    // QCoreApplication keeps a reference to argc, so both arguments must outlive it, as they do in
    // main. It stays alive until the tests have finished.
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // Gives 0 when the tests passed and 1 otherwise, which becomes the exit code of the binary.
    return RUN_ALL_TESTS();
}
