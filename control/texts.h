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
// The same while another process holds the row's device, which is why the
// button is disabled.
//: %1, %2: the current and the new firmware lines; %3: a sentence saying
//: which process updates the device and what to do.
inline constexpr char kUpdateDescriptionClaimed[] = QT_TRANSLATE_NOOP("zorvik", "%1, %2. %3");

// --- both faces ---
inline constexpr char kDescriptionFailed[] =
    QT_TRANSLATE_NOOP("zorvik", "GetDeviceDescription failed");

// A target's texts. Each sentence names its device in words of its own, so
// that a translation can give the word its grammar (article, case, counter).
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
    // Both faces: the device claim held by another process (%1 its pid; the
    // command line's line, which the window's box capitalises), and a claim
    // that could not be taken (%1 the system's error).
    const char* claimedElsewhere;
    const char* cannotClaim;
    // The claim held by another program of the same user (%2 its name), by a
    // process of another user (%2 its program, %3 the user), and by a holder
    // that cannot be named.
    const char* claimedByProgram;
    const char* claimedByUser;
    const char* claimedUnknown;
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
    //: %1: a process number. A line of the command line, and a message box
    //: that capitalises its first letter.
    QT_TRANSLATE_NOOP("zorvik",
                      "the mouse is being updated by another zorvik-updater (pid %1); try again "
                      "when it has finished."),
    //: To claim: to become the one program that writes to the device.
    //: %1: the system's error message (English).
    QT_TRANSLATE_NOOP("zorvik", "cannot claim the mouse for the update: %1"),
    //: %1: a process number; %2: the name of the program that runs as that
    //: process (for example fwupd).
    QT_TRANSLATE_NOOP("zorvik",
                      "the mouse is being updated by %2 (pid %1); try again when it has finished."),
    //: %1: a process number; %2: the name of its program; %3: the login name
    //: (or number) of the user it runs as. Keep "kill %1": the command that
    //: ends the process.
    QT_TRANSLATE_NOOP("zorvik",
                      "the mouse is being updated by %2 (pid %1) of user %3; try again when it "
                      "has finished, or ask that user or an administrator to end that process "
                      "(kill %1)."),
    //: The process that holds the device cannot be told.
    QT_TRANSLATE_NOOP("zorvik",
                      "the mouse is being updated by another program; try again when it has "
                      "finished."),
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
    //: %1: a process number. A line of the command line, and a message box
    //: that capitalises its first letter.
    QT_TRANSLATE_NOOP("zorvik",
                      "the dongle is being updated by another zorvik-updater (pid %1); try again "
                      "when it has finished."),
    //: To claim: to become the one program that writes to the device.
    //: %1: the system's error message (English).
    QT_TRANSLATE_NOOP("zorvik", "cannot claim the dongle for the update: %1"),
    //: %1: a process number; %2: the name of the program that runs as that
    //: process (for example fwupd).
    QT_TRANSLATE_NOOP("zorvik",
                      "the dongle is being updated by %2 (pid %1); try again when it has finished."),
    //: %1: a process number; %2: the name of its program; %3: the login name
    //: (or number) of the user it runs as. Keep "kill %1": the command that
    //: ends the process.
    QT_TRANSLATE_NOOP("zorvik",
                      "the dongle is being updated by %2 (pid %1) of user %3; try again when it "
                      "has finished, or ask that user or an administrator to end that process "
                      "(kill %1)."),
    //: The process that holds the device cannot be told.
    QT_TRANSLATE_NOOP("zorvik",
                      "the dongle is being updated by another program; try again when it has "
                      "finished."),
};

// Mouse (0) or dongle (1).
constexpr const TargetTexts& of(uint8_t target) {
    return target == 0 ? kMouse : kDongle;
}

// --- the command line ---
namespace cli {
inline constexpr char kPermission[] =
    QT_TRANSLATE_NOOP("zorvik",
                      "Your device was found but cannot be opened without permission.\n"
                      "Install the udev rule\n"
                      "/usr/lib/udev/rules.d/70-zorvik-updater.rules,\n"
                      "then unplug and replug the device.");
inline constexpr char kNothingFound[] = QT_TRANSLATE_NOOP("zorvik", "No mouse or dongle found.");
inline constexpr char kInterrupted[] = QT_TRANSLATE_NOOP("zorvik", "Interrupted.");

// A target's lines, from the scan to the restart check. Versions are four
// hexadecimal digits; the options named in them stay as they are.
struct TargetTexts {
    const char* cannotStartWorker;
    const char* notFound;
    const char* alreadyRuns;           // %1 the version it runs
    const char* deviceNewer;           // %1 the version it runs, %2 the one carried
    const char* updating;              // %1:%2 the ids, %3 the version it runs, %4 the new one
    const char* updatingInBootloader;  // %1:%2 the ids, %3 the new version
    const char* progressLabel;         // before the bar, or before "10%" off a terminal
    const char* noBootloader;
    const char* written;
    const char* updated;              // %1 the version it runs now
    const char* otherVersion;         // %1 the version it came back with, %2 the one written
    const char* backInBootloader;     // %1 the version written
    const char* notBackSeconds;       // %1 whole seconds
    const char* notBackMilliseconds;  // %1 milliseconds
    const char* finishing;
    const char* failedBecause;  // %1 the failed step and its cause
};

inline constexpr TargetTexts kMouse = {
    //: The worker is the part of the program that talks to the device.
    QT_TRANSLATE_NOOP("zorvik", "cannot start the mouse worker"),
    QT_TRANSLATE_NOOP("zorvik", "No mouse found."),
    //: %1: the firmware version, four hexadecimal digits. Keep "--force".
    QT_TRANSLATE_NOOP("zorvik",
                      "mouse already runs firmware %1; nothing to do (--force writes it again)"),
    //: %1: the version the mouse runs; %2: the one this updater carries.
    //: Keep "--allow-older".
    QT_TRANSLATE_NOOP("zorvik", "mouse firmware %1 is newer than %2; see --allow-older"),
    //: %1:%2: the USB vendor and product ids; %3: the version the mouse runs;
    //: %4: the version written.
    QT_TRANSLATE_NOOP("zorvik",
                      "Updating the mouse (%1:%2, firmware %3) to firmware %4.\nDo not unplug it."),
    //: The mouse runs its bootloader (the program that receives new firmware).
    //: %1:%2: the USB vendor and product ids; %3: the version written.
    QT_TRANSLATE_NOOP("zorvik",
                      "Updating the mouse (%1:%2, in bootloader) to firmware %3.\nDo not unplug "
                      "it."),
    //: A label before the progress bar, or before "10%" on lines that are not a
    //: terminal's. Keep it short: a terminal of 40 columns shows it with a bar.
    QT_TRANSLATE_NOOP("zorvik", "mouse update"),
    QT_TRANSLATE_NOOP("zorvik",
                      "The mouse did not switch to its bootloader;\nunplug it, plug it in again "
                      "and retry."),
    QT_TRANSLATE_NOOP("zorvik", "Firmware written; waiting for the mouse to restart."),
    //: %1: the firmware version the mouse now runs.
    QT_TRANSLATE_NOOP("zorvik", "mouse updated: firmware %1"),
    //: %1: the version the mouse came back with; %2: the one written.
    QT_TRANSLATE_NOOP("zorvik", "The mouse came back with firmware %1, not %2."),
    //: %1: the version written.
    QT_TRANSLATE_NOOP("zorvik", "The mouse came back in its bootloader, not with firmware %1."),
    //: %1: a number of seconds ("s" is the unit's symbol).
    QT_TRANSLATE_NOOP("zorvik", "The mouse did not come back within %1 s."),
    //: %1: a number of milliseconds ("ms" is the unit's symbol).
    QT_TRANSLATE_NOOP("zorvik", "The mouse did not come back within %1 ms."),
    QT_TRANSLATE_NOOP("zorvik",
                      "Interrupted: the update is finishing; waiting for its result.\nDo not "
                      "unplug the mouse."),
    //: %1: the step that failed and why, e.g. "data frame 12 of 300: the write
    //: failed: Input/output error" (translated as its own texts).
    QT_TRANSLATE_NOOP("zorvik", "Mouse update failed: %1."),
};

inline constexpr TargetTexts kDongle = {
    //: The worker is the part of the program that talks to the device.
    QT_TRANSLATE_NOOP("zorvik", "cannot start the dongle worker"),
    QT_TRANSLATE_NOOP("zorvik", "No dongle found."),
    //: %1: the firmware version, four hexadecimal digits. Keep "--force".
    QT_TRANSLATE_NOOP("zorvik",
                      "dongle already runs firmware %1; nothing to do (--force writes it again)"),
    //: %1: the version the dongle runs; %2: the one this updater carries.
    //: Keep "--allow-older".
    QT_TRANSLATE_NOOP("zorvik", "dongle firmware %1 is newer than %2; see --allow-older"),
    //: %1:%2: the USB vendor and product ids; %3: the version the dongle runs;
    //: %4: the version written.
    QT_TRANSLATE_NOOP("zorvik",
                      "Updating the dongle (%1:%2, firmware %3) to firmware %4.\nDo not unplug "
                      "it."),
    //: The dongle runs its bootloader (the program that receives new firmware).
    //: %1:%2: the USB vendor and product ids; %3: the version written.
    QT_TRANSLATE_NOOP("zorvik",
                      "Updating the dongle (%1:%2, in bootloader) to firmware %3.\nDo not unplug "
                      "it."),
    //: A label before the progress bar, or before "10%" on lines that are not a
    //: terminal's. Keep it short: a terminal of 40 columns shows it with a bar.
    QT_TRANSLATE_NOOP("zorvik", "dongle update"),
    QT_TRANSLATE_NOOP("zorvik",
                      "The dongle did not switch to its bootloader;\nunplug it, plug it in again "
                      "and retry."),
    QT_TRANSLATE_NOOP("zorvik", "Firmware written; waiting for the dongle to restart."),
    //: %1: the firmware version the dongle now runs.
    QT_TRANSLATE_NOOP("zorvik", "dongle updated: firmware %1"),
    //: %1: the version the dongle came back with; %2: the one written.
    QT_TRANSLATE_NOOP("zorvik", "The dongle came back with firmware %1, not %2."),
    //: %1: the version written.
    QT_TRANSLATE_NOOP("zorvik", "The dongle came back in its bootloader, not with firmware %1."),
    //: %1: a number of seconds ("s" is the unit's symbol).
    QT_TRANSLATE_NOOP("zorvik", "The dongle did not come back within %1 s."),
    //: %1: a number of milliseconds ("ms" is the unit's symbol).
    QT_TRANSLATE_NOOP("zorvik", "The dongle did not come back within %1 ms."),
    QT_TRANSLATE_NOOP("zorvik",
                      "Interrupted: the update is finishing; waiting for its result.\nDo not "
                      "unplug the dongle."),
    //: %1: the step that failed and why, e.g. "data frame 12 of 300: the write
    //: failed: Input/output error" (translated as its own texts).
    QT_TRANSLATE_NOOP("zorvik", "Dongle update failed: %1."),
};

// Mouse (0) or dongle (1).
constexpr const TargetTexts& of(uint8_t target) {
    return target == 0 ? kMouse : kDongle;
}

}  // namespace cli

}  // namespace texts
