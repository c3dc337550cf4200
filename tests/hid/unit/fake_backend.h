// A scripted HID backend for the layer's tests: entries, open failures,
// input queues, stalled or failing writes and release data, all set by the
// test. Implements hidbackend::* (hid/hid_backend.h).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "hid/hid_backend.h"

namespace fake {

struct Release {
    uint16_t vendorId;
    uint16_t productId;
    uint16_t releaseNumber;
};

// Everything below is guarded inside the backend; call from any thread.
void reset();
void setEntries(std::vector<hidbackend::Entry> entries);
void failOpen(const std::string& path, int error);
// Runs inside hidbackend::open for that path, before it decides.
void onOpen(const std::string& path, std::function<void()> hook);
void setInitDelayMs(unsigned ms);
void setReleaseInfo(int handle, Release release);

void pushInput(const std::string& path, std::vector<uint8_t> report);
void stallWrites(bool stall);  // false releases a stalled write
void failWrites(const wchar_t* errorText);
void failReads(const wchar_t* errorText);

int initCalls();
int openCalls();
int closeCalls();
int readCalls();
int releaseInfoCalls();
int liveDevices();  // opened and not yet closed
std::vector<std::string> openedPaths();
std::vector<std::vector<uint8_t>> writes();  // every write that reached the backend
int writesEntered();
std::vector<const void*> foreignCloses();  // closes of devices this backend never made
// Waits until closeCalls() reaches count; false after timeoutMs.
bool waitForCloses(int count, unsigned timeoutMs);

}  // namespace fake
