// Notifications that the workers post to the face that runs them (the window
// or the command line), and the report record that travels with
// WM_THREAD_COMM.
#pragma once

#include <cstddef>
#include <cstdint>

class IAPThread;

enum UpdateTarget : uint8_t { Mouse = 0, Dongle = 1 };

// Fixed message numbers from the application's own range.
constexpr uint32_t WM_UPDATE_PROGRESS = 0x5402;      // wParam target, lParam percent
constexpr uint32_t WM_THREAD_COMM = 0x5404;          // wParam 1, lParam DeviceReport*
constexpr uint32_t WM_UPDATE_RESULT = 0x5405;        // wParam 1 or 0xFF, lParam target
constexpr uint32_t WM_UPDATE_ACKNOWLEDGED = 0x5407;  // wParam 1, lParam 0 (the window to itself)

// A worker thread never opens a window itself, so boxes that the watcher
// wants shown are asked of the UI thread.
constexpr uint32_t WM_DESCRIPTION_FAILED = 0x5410;  // wParam target: "GetDeviceDescription failed"
constexpr uint32_t WM_ACCESS_DENIED = 0x5411;       // wParam target: supported device not openable

constexpr uint8_t kUpdateSucceeded = 1;
constexpr uint8_t kUpdateFailed = 0xFF;

// Room for a USB port path ("1-1.2.3", busnum-devpath) and its NUL.
constexpr size_t kPortPathSize = 40;

// A state report about one target. Created on the worker's thread, owned by
// the receiving face from the post on, handed back through the worker's queue.
struct DeviceReport {
    IAPThread* worker = nullptr;
    uint8_t target = 0;
    uint8_t present = 0;
    uint8_t inBootloader = 0;
    uint16_t firmwareVersion = 0;
    uint8_t spareByte = 0;
    int16_t spareWord = -1;
    uint8_t dcduFamily = 0;
    // An interface of a supported identity was present but could not be
    // opened for lack of permission (no udev rule).
    uint8_t accessDenied = 0;
    // The USB port of the device reported ("1-1.2"): the same through its
    // re-enumerations (normal, bootloader, normal) and never that of another
    // device, so the restart check knows the device it wrote among others of
    // its kind. Empty when it has none (not on USB) or it could not be read.
    char portPath[kPortPathSize] = {};
};
