// Keeps the computer from sleeping or shutting down while an update writes
// firmware: a device cut off half-written may be left without working
// firmware. The update code holds a SleepInhibitor; how the lock is taken
// (logind on the system bus in the product, platform/logind_inhibitor.h) is
// installed at run time, so binaries that install nothing need no D-Bus.
#pragma once

#include <memory>

namespace platform {

// One lock held; destroying it releases it.
class SleepLock {
public:
    virtual ~SleepLock() = default;
};

class SleepLockProvider {
public:
    virtual ~SleepLockProvider() = default;
    // Runs on the updating thread. Null when no lock could be had; the
    // update goes on without one.
    virtual std::unique_ptr<SleepLock> take() = 0;
};

// Makes a provider the process's way of taking locks while this lives.
// Installed before the workers start and removed after they have stopped;
// locks still held outlive it.
class SleepLockProviderInstall {
public:
    explicit SleepLockProviderInstall(std::unique_ptr<SleepLockProvider> provider);
    ~SleepLockProviderInstall();
    SleepLockProviderInstall(const SleepLockProviderInstall&) = delete;
    SleepLockProviderInstall& operator=(const SleepLockProviderInstall&) = delete;
};

// Scope object of an update: holds a lock from the installed provider, if
// there is one and it could take a lock, until it goes out of scope.
class SleepInhibitor {
public:
    SleepInhibitor();
    ~SleepInhibitor();
    SleepInhibitor(const SleepInhibitor&) = delete;
    SleepInhibitor& operator=(const SleepInhibitor&) = delete;

private:
    std::unique_ptr<SleepLock> lock_;
};

}  // namespace platform
