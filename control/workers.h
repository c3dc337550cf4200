// Starting and stopping the workers, for both faces: each keeps a target's
// worker and its thread in members of its own, which these fill and clear.
#pragma once

#include <functional>
#include <memory>

#include "worker/iap_thread.h"
#include "worker/thread.h"

namespace control {

// Makes the worker of a target. Tests and the demo may supply their own.
using WorkerFactory = std::function<IAPThread*(NotifyWindow, UpdateTarget)>;

// Makes the target's worker, posting to `window`, and starts its thread.
// False (and both left empty) when the thread cannot be started: nothing
// would ever destroy the worker then, so it is freed here.
bool startWorker(const WorkerFactory& factory, NotifyWindow window, UpdateTarget target,
                 IAPThread*& worker, std::unique_ptr<Thread>& thread);

// Asks the worker to stop and joins its thread; the worker destroys itself
// as its thread ends. An update already queued runs to its result first.
void stopWorker(IAPThread*& worker, std::unique_ptr<Thread>& thread);

}  // namespace control
