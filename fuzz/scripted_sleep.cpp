/*
 * Each sleep bumps a shared count, then runs the stored hook; reset() clears both between runs.
 */
#include "fuzz/scripted_sleep.h"

#include "platform/timing.h"

namespace fuzzsleep {
namespace {

std::function<void()> hook;
unsigned count = 0;

}  // namespace

void onPause(std::function<void()> h) {
    hook = std::move(h);
}

void reset() {
    hook = nullptr;
    count = 0;
}

unsigned pauses() {
    return count;
}

}  // namespace fuzzsleep

namespace platform {

void sleepOneMs() {
    // Counted first, so a hook calling pauses() reads 1 during the first sleep.
    ++fuzzsleep::count;
    if (fuzzsleep::hook) fuzzsleep::hook();
}

}  // namespace platform
