// The product's sleep locks: a logind "block" inhibitor for sleep and
// shutdown, taken on the system bus. Install it for the whole process:
//   platform::SleepLockProviderInstall sleepLocks(platform::logindSleepLocks());
#pragma once

#include <chrono>
#include <memory>

#include "platform/sleep_inhibitor.h"

namespace platform {

// How long an update waits for logind to answer before going on without
// the lock: a hung logind must not hold up the update.
constexpr std::chrono::milliseconds kLogindReplyTimeout{2000};

// Needs a Qt application object while it takes locks. Where the system bus
// or logind is missing, take() writes a debug line and returns no lock.
std::unique_ptr<SleepLockProvider> logindSleepLocks(
    std::chrono::milliseconds replyTimeout = kLogindReplyTimeout);

}  // namespace platform
