// Every sentence the updater shows a user, in the window and on the command
// line, in one place. Not here, because they never change: the command
// line's keywords and options, --list --json, and debug lines. Texts the
// window and the command line share are the same constants; where their
// line breaks differ, each face has its own.
#pragma once

#include <cstdint>

namespace texts {

// --- the window ---
inline constexpr char kCaption[] = "Zorvik Mouse - Firmware Updater";
inline constexpr char kBoxCaption[] = "Firmware Updater";
inline constexpr char kNoDevice[] = "No device found.\r\nPlease connect your device to get startd.";
inline constexpr char kPermission[] =
    "Your device was found but cannot be opened without permission.\r\n"
    "Install the udev rule /usr/lib/udev/rules.d/70-zorvik-updater.rules, then unplug and "
    "replug the device.";
inline constexpr char kDescriptionCaption[] = "Error!";
inline constexpr char kInBootloader[] = "In Bootloader";
inline constexpr char kCurrentVersion[] = "Current Firmware Version:%04X";
inline constexpr char kNewVersion[] = "New Firmware Version:%04X";
inline constexpr char kLogoName[] = "Zorvik";

// The controls' texts as the dialog starts, before any device is reported.
inline constexpr char kUpdateMouse[] = "Update Mouse";
inline constexpr char kUpdateDongle[] = "Update Dongle";
inline constexpr char kRefresh[] = "Refresh";
inline constexpr char kInitialNewVersion[] = "New Firmware Version:0000";
inline constexpr char kInitialCurrentVersion[] = "Current Firmware Version:0000";
inline constexpr char kInitialMouseTitle[] = "Mouse:";
inline constexpr char kInitialDongleTitle[] = "Dongle:";
inline constexpr char kInitialMouseProgress[] = "Mouse Completed 0%";
inline constexpr char kInitialDongleProgress[] = "Dongle Completed 0%";
inline constexpr char kWarning[] = "Please DO NOT unplug Device";

// What a screen reader says of an Update button, besides its name: the
// row's current firmware line (or "In Bootloader"), then its new one.
inline constexpr char kUpdateDescription[] = "%1, %2";

// --- both faces ---
inline constexpr char kDescriptionFailed[] = "GetDeviceDescription failed";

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

inline constexpr TargetTexts kMouse = {
    "Mouse",
    "Mouse: ",
    "Mouse Completed:0%",
    "Mouse Completed:%d%%",
    "Progress of the mouse update",
    "Failed:Two or more mouse detected",
    "Your mouse has been successfully updated.",
    "Mouse update failed.",
};

inline constexpr TargetTexts kDongle = {
    "Dongle:",
    "Dongle: ",
    "Dongle Completed:0%",
    "Dongle Completed:%d%%",
    "Progress of the dongle update",
    "Failed:Two or more dongle detected",
    "Your dongle has been successfully updated.",
    "Dongle update failed.",
};

// Mouse (0) or dongle (1).
constexpr const TargetTexts& of(uint8_t target) {
    return target == 0 ? kMouse : kDongle;
}

// --- the command line ---
// %1 is always the target's keyword ("mouse", "dongle"), %2... as named.
namespace cli {
inline constexpr char kPermission[] =
    "Your device was found but cannot be opened without permission.\n"
    "Install the udev rule\n"
    "/usr/lib/udev/rules.d/70-zorvik-updater.rules,\n"
    "then unplug and replug the device.";
inline constexpr char kCannotStartWorker[] = "cannot start the %1 worker";
inline constexpr char kCannotClaim[] = "cannot claim the %1 for the update: %2";
inline constexpr char kNothingFound[] = "No mouse or dongle found.";
inline constexpr char kNotFound[] = "No %1 found.";
inline constexpr char kInBootloader[] = "in bootloader";
inline constexpr char kFirmware[] = "firmware %1";
// %2: the version it runs.
inline constexpr char kAlreadyRuns[] =
    "%1 already runs firmware %2; nothing to do (--force writes it again)";
// %2: the version it runs, %3: the one carried.
inline constexpr char kDeviceNewer[] = "%1 firmware %2 is newer than %3; see --allow-older";
// %2:%3 vendor and product, %4 what it runs, %5 the version written.
inline constexpr char kUpdating[] =
    "Updating the %1 (%2:%3, %4) to firmware %5.\nDo not unplug it.";
inline constexpr char kProgressLabel[] = "%1 update";
inline constexpr char kNoBootloader[] =
    "The %1 did not switch to its bootloader;\nunplug it, plug it in again and retry.";
inline constexpr char kWritten[] = "Firmware written; waiting for the %1 to restart.";
inline constexpr char kUpdated[] = "%1 updated: firmware %2";
inline constexpr char kOtherVersion[] = "The %1 came back with firmware %2, not %3.";
inline constexpr char kBackInBootloader[] =
    "The %1 came back in its bootloader, not with firmware %2.";
inline constexpr char kNotBack[] = "The %1 did not come back within %2.";
inline constexpr char kFinishing[] =
    "Interrupted: the update is finishing; waiting for its result.\nDo not unplug the %1.";
inline constexpr char kInterrupted[] = "Interrupted.";
}  // namespace cli

}  // namespace texts
