#include "platform/sleep_inhibitor.h"

#include <mutex>

namespace platform {

namespace {

std::mutex providerLock;
// Shared so that a take in progress keeps its provider alive even if the
// install ends meanwhile.
std::vector<std::shared_ptr<SleepLockProvider>> installedProviders;

std::vector<std::shared_ptr<SleepLockProvider>> currentProviders() {
    std::lock_guard<std::mutex> lock(providerLock);
    return installedProviders;
}

}  // namespace

SleepLockProviderInstall::SleepLockProviderInstall(std::unique_ptr<SleepLockProvider> provider)
    : provider_(provider.get()) {
    std::lock_guard<std::mutex> lock(providerLock);
    installedProviders.push_back(std::move(provider));
}

SleepLockProviderInstall::~SleepLockProviderInstall() {
    std::lock_guard<std::mutex> lock(providerLock);
    std::erase_if(installedProviders, [&](const auto& p) { return p.get() == provider_; });
}

SleepInhibitor::SleepInhibitor(const std::string& device) {
    // Taken outside the lock: a provider may wait for a reply.
    for (const auto& provider : currentProviders())
        if (auto lock = provider->take(device)) locks_.push_back(std::move(lock));
}

SleepInhibitor::~SleepInhibitor() {
    // Released in the reverse order of taking.
    while (!locks_.empty()) locks_.pop_back();
}

}  // namespace platform
