// Every sentence the updater shows a user, in the window and on the command
// line, in one place. Not here, because they never change: the command
// line's keywords and options, --list --json, and debug lines. Texts the
// window and the command line share are the same constants; where their
// line breaks differ, each face has its own.
//
// Each is marked for lupdate in the one context "zorvik" and shown through
// control::translated (translations.h). Placeholders (%1, %04X, %d%%) stay
// as they are in every translation; tests/control/unit counts them.
#pragma once

#include <QtGlobal>
#include <cstdint>

namespace texts {

// --- the window ---
inline constexpr char kCaption[] = QT_TRANSLATE_NOOP("zorvik", "Zorvik Mouse - Firmware Updater");
inline constexpr char kBoxCaption[] = QT_TRANSLATE_NOOP("zorvik", "Firmware Updater");
inline constexpr char kNoDevice[] =
    QT_TRANSLATE_NOOP("zorvik", "No device found.\r\nPlease connect your device to get startd.");
inline constexpr char kPermission[] = QT_TRANSLATE_NOOP(
    "zorvik",
    "Your device was found but cannot be opened without permission.\r\n"
    "Install the udev rule /usr/lib/udev/rules.d/70-zorvik-updater.rules, then unplug and "
    "replug the device.");
inline constexpr char kDescriptionCaption[] = QT_TRANSLATE_NOOP("zorvik", "Error!");
//: The row's firmware line while the device runs its bootloader (the
//: program that receives new firmware), instead of "Current Firmware Version".
inline constexpr char kInBootloader[] = QT_TRANSLATE_NOOP("zorvik", "In Bootloader");
//: %04X: the firmware version, four hexadecimal digits.
inline constexpr char kCurrentVersion[] =
    QT_TRANSLATE_NOOP("zorvik", "Current Firmware Version:%04X");
//: The version this updater writes. %04X: four hexadecimal digits.
inline constexpr char kNewVersion[] = QT_TRANSLATE_NOOP("zorvik", "New Firmware Version:%04X");
//: The logo's name for screen readers: the maker's name, usually kept.
inline constexpr char kLogoName[] = QT_TRANSLATE_NOOP("zorvik", "Zorvik");

// The controls' texts as the dialog starts, before any device is reported.
inline constexpr char kUpdateMouse[] = QT_TRANSLATE_NOOP("zorvik", "Update Mouse");
inline constexpr char kUpdateDongle[] = QT_TRANSLATE_NOOP("zorvik", "Update Dongle");
inline constexpr char kRefresh[] = QT_TRANSLATE_NOOP("zorvik", "Refresh");
inline constexpr char kInitialNewVersion[] =
    QT_TRANSLATE_NOOP("zorvik", "New Firmware Version:0000");
inline constexpr char kInitialCurrentVersion[] =
    QT_TRANSLATE_NOOP("zorvik", "Current Firmware Version:0000");
inline constexpr char kInitialMouseTitle[] = QT_TRANSLATE_NOOP("zorvik", "Mouse:");
inline constexpr char kInitialDongleTitle[] = QT_TRANSLATE_NOOP("zorvik", "Dongle:");
//: "Completed" is the progress of the update: here 0 per cent done.
inline constexpr char kInitialMouseProgress[] = QT_TRANSLATE_NOOP("zorvik", "Mouse Completed 0%");
inline constexpr char kInitialDongleProgress[] = QT_TRANSLATE_NOOP("zorvik", "Dongle Completed 0%");
inline constexpr char kWarning[] = QT_TRANSLATE_NOOP("zorvik", "Please DO NOT unplug Device");

// What a screen reader says of an Update button, besides its name: the
// row's current firmware line (or "In Bootloader"), then its new one.
//: A list of two: the current firmware line, the new firmware line.
inline constexpr char kUpdateDescription[] = QT_TRANSLATE_NOOP("zorvik", "%1, %2");

// --- both faces ---
inline constexpr char kDescriptionFailed[] =
    QT_TRANSLATE_NOOP("zorvik", "GetDeviceDescription failed");

// A target's texts.
struct TargetTexts {
    // The window's row: its title running and in the bootloader, and its
    // progress line before and during an update.
    const char* runningTitle;
    const char* bootloaderTitle;
    const char* resetProgress;
    const char* progressFormat;  // printf: the per cent done
    // What a screen reader says of the row's progress bar, besides its
    // progress line.
    const char* progressDescription;
    // Both faces: two of a kind refused, and the update's end.
    const char* refusal;
    const char* success;
    const char* failure;
};

// The progress lines: "Completed" is the share of the update done, %d%% the
// per cent (printf: %d the number, %% the sign).
inline constexpr TargetTexts kMouse = {
    //: The mouse row's title while the mouse runs its normal firmware.
    QT_TRANSLATE_NOOP("zorvik", "Mouse"),
    QT_TRANSLATE_NOOP("zorvik", "Mouse: "),
    QT_TRANSLATE_NOOP("zorvik", "Mouse Completed:0%"),
    //: The update's progress: %d%% is the per cent done (keep both %).
    QT_TRANSLATE_NOOP("zorvik", "Mouse Completed:%d%%"),
    QT_TRANSLATE_NOOP("zorvik", "Progress of the mouse update"),
    QT_TRANSLATE_NOOP("zorvik", "Failed:Two or more mouse detected"),
    QT_TRANSLATE_NOOP("zorvik", "Your mouse has been successfully updated."),
    QT_TRANSLATE_NOOP("zorvik", "Mouse update failed."),
};

inline constexpr TargetTexts kDongle = {
    QT_TRANSLATE_NOOP("zorvik", "Dongle:"),
    QT_TRANSLATE_NOOP("zorvik", "Dongle: "),
    QT_TRANSLATE_NOOP("zorvik", "Dongle Completed:0%"),
    QT_TRANSLATE_NOOP("zorvik", "Dongle Completed:%d%%"),
    QT_TRANSLATE_NOOP("zorvik", "Progress of the dongle update"),
    QT_TRANSLATE_NOOP("zorvik", "Failed:Two or more dongle detected"),
    QT_TRANSLATE_NOOP("zorvik", "Your dongle has been successfully updated."),
    QT_TRANSLATE_NOOP("zorvik", "Dongle update failed."),
};

// Mouse (0) or dongle (1).
constexpr const TargetTexts& of(uint8_t target) {
    return target == 0 ? kMouse : kDongle;
}

// --- the command line ---
// %1 is always the target's keyword ("mouse", "dongle"), %2... as named.
// The keywords are the --update option's values and stay English.
namespace cli {
inline constexpr char kPermission[] =
    QT_TRANSLATE_NOOP("zorvik",
                      "Your device was found but cannot be opened without permission.\n"
                      "Install the udev rule\n"
                      "/usr/lib/udev/rules.d/70-zorvik-updater.rules,\n"
                      "then unplug and replug the device.");
//: %1: "mouse" or "dongle" (an option value, not translated).
inline constexpr char kCannotStartWorker[] =
    QT_TRANSLATE_NOOP("zorvik", "cannot start the %1 worker");
//: %1: "mouse" or "dongle" (not translated); %2: the system's error.
inline constexpr char kCannotClaim[] =
    QT_TRANSLATE_NOOP("zorvik", "cannot claim the %1 for the update: %2");
inline constexpr char kNothingFound[] = QT_TRANSLATE_NOOP("zorvik", "No mouse or dongle found.");
//: %1: "mouse" or "dongle" (not translated).
inline constexpr char kNotFound[] = QT_TRANSLATE_NOOP("zorvik", "No %1 found.");
//: What a device runs, inside "Updating the %1 (..., %4)": its bootloader.
inline constexpr char kInBootloader[] = QT_TRANSLATE_NOOP("zorvik", "in bootloader");
//: What a device runs, inside "Updating the %1 (..., %4)". %1: the version.
inline constexpr char kFirmware[] = QT_TRANSLATE_NOOP("zorvik", "firmware %1");
// %2: the version it runs.
//: %1: "mouse" or "dongle" (not translated); %2: a version. Keep "--force".
inline constexpr char kAlreadyRuns[] = QT_TRANSLATE_NOOP(
    "zorvik", "%1 already runs firmware %2; nothing to do (--force writes it again)");
// %2: the version it runs, %3: the one carried.
//: %1: "mouse" or "dongle" (not translated); %2: the version it runs, %3: the one
//: this updater carries. Keep "--allow-older".
inline constexpr char kDeviceNewer[] =
    QT_TRANSLATE_NOOP("zorvik", "%1 firmware %2 is newer than %3; see --allow-older");
// %2:%3 vendor and product, %4 what it runs, %5 the version written.
//: %1: "mouse" or "dongle" (not translated); %2:%3 the USB vendor and product ids;
//: %4: "firmware 1234" or "in bootloader"; %5: the version written.
inline constexpr char kUpdating[] =
    QT_TRANSLATE_NOOP("zorvik", "Updating the %1 (%2:%3, %4) to firmware %5.\nDo not unplug it.");
//: The progress bar's label. %1: "mouse" or "dongle" (not translated).
inline constexpr char kProgressLabel[] = QT_TRANSLATE_NOOP("zorvik", "%1 update");
inline constexpr char kNoBootloader[] = QT_TRANSLATE_NOOP(
    "zorvik", "The %1 did not switch to its bootloader;\nunplug it, plug it in again and retry.");
inline constexpr char kWritten[] =
    QT_TRANSLATE_NOOP("zorvik", "Firmware written; waiting for the %1 to restart.");
inline constexpr char kUpdated[] = QT_TRANSLATE_NOOP("zorvik", "%1 updated: firmware %2");
inline constexpr char kOtherVersion[] =
    QT_TRANSLATE_NOOP("zorvik", "The %1 came back with firmware %2, not %3.");
inline constexpr char kBackInBootloader[] =
    QT_TRANSLATE_NOOP("zorvik", "The %1 came back in its bootloader, not with firmware %2.");
//: %2: the time waited, e.g. "15 s".
inline constexpr char kNotBack[] =
    QT_TRANSLATE_NOOP("zorvik", "The %1 did not come back within %2.");
inline constexpr char kFinishing[] = QT_TRANSLATE_NOOP(
    "zorvik",
    "Interrupted: the update is finishing; waiting for its result.\nDo not unplug the %1.");
inline constexpr char kInterrupted[] = QT_TRANSLATE_NOOP("zorvik", "Interrupted.");

}  // namespace cli

// --- both faces ---
// A claim held by another process. %1: "mouse" or "dongle", %2: its pid.
//: %1: "mouse" or "dongle" (not translated); %2: a process number. The box
//: capitalises the first letter.
inline constexpr char kClaimedElsewhere[] = QT_TRANSLATE_NOOP(
    "zorvik",
    "the %1 is being updated by another zorvik-updater (pid %2); try again when it has finished.");

}  // namespace texts
