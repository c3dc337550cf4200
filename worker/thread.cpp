#include "worker/thread.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

#include "platform/timing.h"

std::atomic<uint8_t> timerResolutionPending{1};
std::atomic<int> timerResolutionRaises{0};

namespace {

struct StartRecord {
    Runnable* runnable;
    std::string name;
};

std::string className(const Runnable& runnable) {
    const char* mangled = typeid(runnable).name();
    int status = 0;
    char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = (status == 0 && plain) ? plain : mangled;
    std::free(plain);
    return name;
}

}  // namespace

Thread::Thread(Runnable* runnable) : runnable(runnable) {}

Thread::~Thread() {
    if (handle_valid) pthread_detach(handle);
}

bool Thread::start() {
    // The thread's reference is counted before the thread can drop it, so a
    // run() that returns at once still destroys the runnable exactly once.
    auto* record = new StartRecord{runnable, className(*runnable)};
    runnable->refCount.fetch_add(1);
    if (pthread_create(&handle, nullptr, &Thread::threadEntry, record) != 0) {
        runnable->refCount.fetch_sub(1);
        delete record;
        handle_valid = false;
        return false;
    }
    handle_valid = true;
    threadId = static_cast<uint32_t>(handle);  // pthread ids are opaque; enough to tell threads apart
    return true;
}

bool Thread::wait() {
    if (!handle_valid) return false;
    handle_valid = false;
    return pthread_join(handle, nullptr) == 0;
}

void* Thread::threadEntry(void* arg) {
    std::unique_ptr<StartRecord> record(static_cast<StartRecord*>(arg));
    platform::nameCurrentThread(record->name.c_str());
    Runnable* runnable = record->runnable;
    runnable->run();
    if (runnable->refCount.fetch_sub(1) == 1) delete runnable;
    return nullptr;
}

void DelayRunThread::run() {
    platform::setPreciseTimerSlack();
    while (!stopRequested.load()) {
        uint8_t pending = 1;
        if (timerResolutionPending.compare_exchange_strong(pending, 0)) {
            // The process's one timer step. There is nothing process-wide to
            // raise on Linux (the slack set above is per thread): it only
            // reads the clock's resolution, and nothing acts on the answer.
            (void)platform::clockResolvesOneMs();
            timerResolutionRaises.fetch_add(1);
        }
        // Each waiting thread holds its own timer slack, so ticking would
        // keep nothing precise: sleep until the stop. Without an eventfd this
        // comes round every 1 ms instead.
        platform::waitReadable({wakeup.fd()});
        wakeup.clear();
    }
}
