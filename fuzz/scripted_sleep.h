// Stands in for platform::sleepOneMs in the send target: a pause costs no
// time, is counted, and is when the scripted device moves on.
#pragma once

#include <functional>

namespace fuzzsleep {

// Runs on every pause; cleared with reset().
void onPause(std::function<void()> hook);
void reset();
unsigned pauses();

}  // namespace fuzzsleep
