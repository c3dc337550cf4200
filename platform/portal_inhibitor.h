// The product's logout locks: an inhibition of logging out asked of the
// desktop through its portal (org.freedesktop.portal.Inhibit) on the session
// bus. Install it for the whole process next to the logind locks:
//   platform::SleepLockProviderInstall logoutLocks(platform::portalLogoutLocks());
#pragma once

#include <chrono>
#include <memory>

#include "platform/sleep_inhibitor.h"

namespace platform {

// How long an update waits for the portal to answer before going on without
// the lock, and for it to take back the inhibition: a hung portal must not
// hold up the update.
constexpr std::chrono::milliseconds kPortalReplyTimeout{2000};

// Needs a Qt application object while it takes locks. Where the session bus
// or the portal is missing, take() writes a debug line and returns no lock.
std::unique_ptr<SleepLockProvider> portalLogoutLocks(
    std::chrono::milliseconds replyTimeout = kPortalReplyTimeout);

}  // namespace platform
