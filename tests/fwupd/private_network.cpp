// Linked into the fwupd test binaries: before main, the test process moves
// into a network namespace of its own, and so do the bus, the fwupd daemon,
// fwupdtool and the updaters it starts. Abstract socket names (the claim of
// old, a squatter on it) are then the test's alone: no program of the
// machine's, nor a test running beside it, sees them.
#include <sched.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

[[maybe_unused]] const bool ownNetwork = [] {
    if (::unshare(CLONE_NEWNET) == 0) return true;
    std::fprintf(stderr, "warning: no network namespace of its own (%s)\n", std::strerror(errno));
    return false;
}();

}  // namespace
