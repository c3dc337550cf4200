// A bounded wait for a condition another thread makes true.
#pragma once

#include <chrono>
#include <thread>

// Polls pred every millisecond until it holds or limit passes; returns whether
// it held. The limit only detects hangs.
template <typename Pred>
bool eventually(Pred&& pred, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
