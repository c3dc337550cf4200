// Keeps the computer from sleeping, shutting down or logging out while an
// update writes firmware: a device cut off half-written may be left without
// working firmware. The update code holds a SleepInhibitor; how the locks are
// taken (logind on the system bus and the desktop portal on the session bus
// in the product, platform/logind_inhibitor.h and platform/portal_inhibitor.h)
// is installed at run time, so binaries that install nothing need no D-Bus.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace platform {

// One lock held; destroying it releases it.
class SleepLock {
public:
    virtual ~SleepLock() = default;
};

class SleepLockProvider {
public:
    virtual ~SleepLockProvider() = default;
    // Runs on the updating thread; `device` is what is updated ("mouse",
    // "dongle"), for providers that tell the user why. Null when no lock
    // could be had; the update goes on without one.
    virtual std::unique_ptr<SleepLock> take(const std::string& device) = 0;
};

// Adds a provider to the process's ways of taking locks while this lives.
// Installed before the workers start and removed after they have stopped;
// locks still held outlive it.
class SleepLockProviderInstall {
public:
    explicit SleepLockProviderInstall(std::unique_ptr<SleepLockProvider> provider);
    ~SleepLockProviderInstall();
    SleepLockProviderInstall(const SleepLockProviderInstall&) = delete;
    SleepLockProviderInstall& operator=(const SleepLockProviderInstall&) = delete;

private:
    const SleepLockProvider* provider_;
};

// Scope object of an update: holds a lock from each installed provider that
// could take one, in the order they were installed, until it goes out of
// scope.
class SleepInhibitor {
public:
    explicit SleepInhibitor(const std::string& device);
    ~SleepInhibitor();
    SleepInhibitor(const SleepInhibitor&) = delete;
    SleepInhibitor& operator=(const SleepInhibitor&) = delete;

private:
    std::vector<std::unique_ptr<SleepLock>> locks_;
};

}  // namespace platform
