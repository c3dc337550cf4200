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
// The process-wide part of raising the timer precision: checks that the
// monotonic clock resolves 1 ms. True when it does.
bool raiseTimerResolution();

// Names the calling thread for debuggers (truncated to 15 characters).
void nameCurrentThread(const char* name);
// Kernel thread id of the calling thread.
unsigned currentThreadId();

}  // namespace platform
