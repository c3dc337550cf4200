// Short waits near 1 ms.
#pragma once

namespace platform {

// Sets this thread's timer slack to 1 ns. Every thread that waits calls it
// once (slack is per thread on Linux).
void setPreciseTimerSlack();
// Sleeps 1 ms of CLOCK_MONOTONIC (clock_nanosleep, restarted on EINTR).
void sleepOneMs();
// Sleeps the given milliseconds the same way.
void sleepMs(unsigned milliseconds);
// Whether the monotonic clock resolves 1 ms (clock_getres). Linux has no
// process-wide timer resolution to raise: the kernel fixes the clock's, and
// the precision of a wait is its thread's timer slack.
bool clockResolvesOneMs();

// Names the calling thread for debuggers (truncated to 15 characters).
void nameCurrentThread(const char* name);

}  // namespace platform
