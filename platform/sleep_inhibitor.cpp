#include "platform/sleep_inhibitor.h"

#include <mutex>

namespace platform {

namespace {

std::mutex providerLock;
// Shared so that a take in progress keeps its provider alive even if the
// install ends meanwhile.
std::shared_ptr<SleepLockProvider> installedProvider;

std::shared_ptr<SleepLockProvider> currentProvider() {
    std::lock_guard<std::mutex> lock(providerLock);
    return installedProvider;
}

}  // namespace

SleepLockProviderInstall::SleepLockProviderInstall(std::unique_ptr<SleepLockProvider> provider) {
    std::lock_guard<std::mutex> lock(providerLock);
    installedProvider = std::move(provider);
}

SleepLockProviderInstall::~SleepLockProviderInstall() {
    std::lock_guard<std::mutex> lock(providerLock);
    installedProvider.reset();
}

SleepInhibitor::SleepInhibitor() {
    // Taken outside the lock: the provider may wait for a reply.
    if (const auto provider = currentProvider()) lock_ = provider->take();
}

SleepInhibitor::~SleepInhibitor() = default;

}  // namespace platform
