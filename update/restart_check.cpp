/*
 * Decides from device reports and timer ticks whether a written device returned with the expected
 * version. A report of running firmware can settle it at once; ticks settle it only at the bound,
 * from bootloader sightings that earlier reports left in two flags. A failing verdict then becomes
 * a Failure.
 */
#include "update/restart_check.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

namespace update {

LimitAmount limitAmount(int limitMs) {
    // 15000 becomes 15 seconds; 1500 stays 1500 milliseconds.
    if (limitMs % 1000 == 0) return {limitMs / 1000, true};
    return {limitMs, false};
}

// Member order matters: tickMs_ is cut to the already clamped limitMs_, so a limit of 200 gives
// one 200 ms tick.
RestartCheck::RestartCheck(uint8_t target, uint16_t expectedVersion, std::string writtenPort,
                           int limitMs)
    : target_(target),
      expected_(expectedVersion),
      port_(std::move(writtenPort)),
      limitMs_(std::max(1, limitMs)),
      tickMs_(std::min(kRestartTickMs, limitMs_)) {}

RestartCheck::Verdict RestartCheck::onReport(const DeviceReport& report) {
    if (report.target != target_ || !report.present) return Verdict::Waiting;
    // Bounded by the array, so a path that fills it without a NUL is not read past its end.
    const std::string_view port(report.portPath, strnlen(report.portPath, sizeof report.portPath));
    const bool comparable = !port_.empty() && !port.empty();
    if (comparable && port != port_) return Verdict::Waiting;  // another device of the kind
    if (report.inBootloader) {
        (comparable ? backInBootloader_ : indistinctBootloader_) = true;
        return Verdict::Waiting;
    }
    if (!comparable) return Verdict::Indistinct;
    seen_ = report.firmwareVersion;
    return seen_ == expected_ ? Verdict::Verified : Verdict::OtherVersion;
}

RestartCheck::Verdict RestartCheck::onTick() {
    // A bound of 1200 ends on the third 500 ms tick, at 1500.
    if (++ticks_ * tickMs_ < limitMs_) return Verdict::Waiting;
    // A bootloader on the written port outweighs one without a comparable port.
    if (backInBootloader_) return Verdict::InBootloader;
    return indistinctBootloader_ ? Verdict::Indistinct : Verdict::NotBack;
}

Failure RestartCheck::failure(Verdict verdict) const {
    Failure failure = failureAt(Step::Restart);
    switch (verdict) {
        case Verdict::OtherVersion:
            failure.cause = Cause::OtherVersion;
            failure.mismatch.expected = expected_;
            failure.mismatch.seen = seen_;
            break;
        case Verdict::InBootloader:
            failure.cause = Cause::BackInBootloader;
            break;
        case Verdict::Indistinct:
            failure.cause = Cause::Indistinct;
            break;
        case Verdict::Waiting:
        case Verdict::Verified:
        case Verdict::NotBack:
            failure.cause = Cause::NotBack;
            failure.count = static_cast<uint32_t>(limitMs_);
            break;
    }
    return failure;
}

}  // namespace update
