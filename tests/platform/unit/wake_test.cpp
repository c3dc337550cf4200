// The idle wait: which descriptor ended it with an error, so that a caller
// can stop waiting on a descriptor that would end every wait at once.
#include <gtest/gtest.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <vector>

#include "platform/wake.h"

namespace {

using namespace std::chrono_literals;

// Descriptors a case opened, closed at its end.
struct Fds {
    std::vector<int> owned;
    int keep(int fd) {
        if (fd >= 0) owned.push_back(fd);
        return fd;
    }
    ~Fds() {
        for (int fd : owned) ::close(fd);
    }
};

struct WaitCase {
    const char* name;
    std::function<int(Fds&)> make;  // the descriptor the case is about
    bool errorReported;             // waitReadable returns it
};
void PrintTo(const WaitCase& c, std::ostream* os) {
    *os << c.name;
}

// The read end of a pipe, with a byte in it or with its writer closed.
int pipeReadEnd(Fds& fds, bool writeFirst, bool closeWriter) {
    int ends[2];
    if (::pipe(ends) != 0) return -1;
    fds.keep(ends[0]);
    if (writeFirst) {
        const char byte = 1;
        if (::write(ends[1], &byte, 1) != 1) return -1;
    }
    if (closeWriter)
        ::close(ends[1]);
    else
        fds.keep(ends[1]);
    return ends[0];
}

const WaitCase kWaits[] = {
    {"SignalledEventfd",
     [](Fds& fds) {
         const int fd = fds.keep(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
         const uint64_t one = 1;
         return ::write(fd, &one, sizeof one) == 8 ? fd : -1;
     },
     false},
    {"PipeWithData", [](Fds& fds) { return pipeReadEnd(fds, true, false); }, false},
    {"PipeWhoseWriterIsGone", [](Fds& fds) { return pipeReadEnd(fds, false, true); }, true},
    {"ClosedDescriptor",
     [](Fds&) {
         // A number that names nothing: polls as invalid.
         const int fd = eventfd(0, EFD_CLOEXEC);
         ::close(fd);
         return fd;
     },
     true},
};

class WaitReadableTest : public ::testing::TestWithParam<WaitCase> {};

TEST_P(WaitReadableTest, NamesTheDescriptorThatEndedTheWaitWithAnError) {
    const WaitCase& c = GetParam();
    Fds fds;
    const int quiet = fds.keep(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));  // nobody signals it
    ASSERT_GE(quiet, 0);
    const int other = c.make(fds);
    ASSERT_GE(other, 0);

    // The descriptor comes after a quiet one, as a worker's source comes
    // after its wake-up. Bounded: a wait that never ends fails here.
    auto waited = std::async(std::launch::async, [&] {
        return platform::waitReadable({quiet, other});
    });
    ASSERT_EQ(waited.wait_for(10s), std::future_status::ready) << "the wait did not end";
    EXPECT_EQ(waited.get(), c.errorReported ? other : -1);
}

INSTANTIATE_TEST_SUITE_P(Descriptors, WaitReadableTest, ::testing::ValuesIn(kWaits),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
