// The device claim, an abstract socket: who holds it, what a second taker is
// told, and the name other programs (the fwupd plugin, in C) bind by hand.
// The test process has a network namespace of its own, so these names are
// nobody else's.
#include "platform/device_claim.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string ownProgram() {
    std::ifstream in("/proc/self/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

// A socket under an abstract name spelt byte for byte, as a program in C
// would: a NUL, the name, no NUL after it (unless `trailingNul`).
int bindRaw(const std::string& name, bool listening, bool trailingNul = false) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size() +
                                               (trailingNul ? 1 : 0));
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        (listening && ::listen(fd, SOMAXCONN) != 0)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

TEST(DeviceClaim, OneHolderAtATimeEachTargetOnItsOwn) {
    EXPECT_FALSE(platform::claimHeld("mouse"));
    EXPECT_EQ(platform::claimHolder("mouse"), std::nullopt);
    platform::DeviceClaim mouse = platform::DeviceClaim::take("mouse");
    ASSERT_TRUE(mouse.held()) << mouse.error();
    EXPECT_TRUE(platform::claimHeld("mouse"));
    const std::optional<platform::ClaimHolder> holder = platform::claimHolder("mouse");
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->pid, ::getpid());
    EXPECT_EQ(holder->uid, ::getuid());
    EXPECT_EQ(holder->program, ownProgram());

    const platform::DeviceClaim second = platform::DeviceClaim::take("mouse");
    EXPECT_EQ(second.state(), platform::DeviceClaim::State::HeldElsewhere);
    ASSERT_TRUE(second.holder());
    EXPECT_EQ(second.holder()->pid, ::getpid());
    EXPECT_FALSE(platform::claimHeld("dongle"));
    EXPECT_TRUE(platform::DeviceClaim::take("dongle").held());

    // A moved claim is still the one claim.
    platform::DeviceClaim moved = std::move(mouse);
    EXPECT_FALSE(mouse.held());
    EXPECT_TRUE(platform::claimHeld("mouse"));
    EXPECT_EQ(platform::DeviceClaim::take("mouse").state(),
              platform::DeviceClaim::State::HeldElsewhere);
    moved.release();
    EXPECT_FALSE(platform::claimHeld("mouse"));
    EXPECT_EQ(platform::claimHolder("mouse"), std::nullopt);
    EXPECT_TRUE(platform::DeviceClaim::take("mouse").held());
}

// The name is the protocol other writers of these devices follow: exactly
// "\0zorvik-updater-<target>", whoever binds it.
TEST(DeviceClaim, TheNameIsTheAbstractOneOtherProgramsBind) {
    EXPECT_EQ(platform::claimName("mouse"), "zorvik-updater-mouse");
    const int other = bindRaw("zorvik-updater-mouse", true);
    ASSERT_GE(other, 0) << std::strerror(errno);
    EXPECT_TRUE(platform::claimHeld("mouse"));
    const platform::DeviceClaim refused = platform::DeviceClaim::take("mouse");
    EXPECT_EQ(refused.state(), platform::DeviceClaim::State::HeldElsewhere);
    ASSERT_TRUE(refused.holder());
    EXPECT_EQ(refused.holder()->pid, ::getpid());
    ::close(other);

    const platform::DeviceClaim claim = platform::DeviceClaim::take("dongle");
    ASSERT_TRUE(claim.held()) << claim.error();
    EXPECT_LT(bindRaw("zorvik-updater-dongle", false), 0);
    EXPECT_EQ(errno, EADDRINUSE);
    // With a NUL after it, a name of its own: not ours.
    const int withNul = bindRaw("zorvik-updater-dongle", true, true);
    EXPECT_GE(withNul, 0);
    ::close(withNul);
}

// A name bound by a holder that has not listened yet (or never does) is
// held, and a taker is told so at once, without a holder to name.
TEST(DeviceClaim, ABoundNameNotYetListeningIsHeldByNobodyNamed) {
    const int bound = bindRaw("zorvik-updater-mouse", false);
    ASSERT_GE(bound, 0);
    EXPECT_TRUE(platform::claimHeld("mouse"));
    const platform::DeviceClaim claim = platform::DeviceClaim::take("mouse");
    EXPECT_EQ(claim.state(), platform::DeviceClaim::State::HeldElsewhere);
    EXPECT_EQ(claim.holder(), std::nullopt);
    ::close(bound);
    EXPECT_FALSE(platform::claimHeld("mouse"));
}

// A holder in another process, of our user or of another (as root), is the
// one named, and its claim goes with it when it is killed outright.
TEST(DeviceClaim, AnotherProcessHoldsUntilItIsKilled) {
    struct Case {
        const char* name;
        uid_t uid;
    };
    std::vector<Case> cases{{"same user", ::getuid()}};
    // A uid no passwd entry names, as root only.
    if (::geteuid() == 0) cases.push_back({"another user", 54321});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int ready[2];
        ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
        // Async-signal-safe calls only in the child: the name's bytes are
        // made before the fork.
        const std::string name = platform::claimName("mouse");
        const pid_t child = ::fork();
        if (child == 0) {
            if (c.uid != ::getuid() && ::setresuid(c.uid, c.uid, c.uid) != 0) ::_exit(1);
            ::prctl(PR_SET_NAME, "fwupd");
            const int fd = bindRaw(name, true);
            const char byte = fd >= 0 ? 'y' : 'n';
            [[maybe_unused]] const ssize_t written = ::write(ready[1], &byte, 1);
            ::pause();
            ::_exit(0);
        }
        ::close(ready[1]);
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
        ASSERT_EQ(byte, 'y');

        const platform::DeviceClaim refused = platform::DeviceClaim::take("mouse");
        EXPECT_EQ(refused.state(), platform::DeviceClaim::State::HeldElsewhere);
        ASSERT_TRUE(refused.holder());
        EXPECT_EQ(refused.holder()->pid, child);
        EXPECT_EQ(refused.holder()->uid, c.uid);
        EXPECT_EQ(refused.holder()->program, "fwupd");
        EXPECT_FALSE(refused.holder()->isUpdater());
        if (c.uid == 54321) {
            EXPECT_EQ(refused.holder()->userText(), "54321");
        }

        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        EXPECT_FALSE(platform::claimHeld("mouse"));
        EXPECT_TRUE(platform::DeviceClaim::take("mouse").held());
    }
}

// The demo's claims are its own: they neither block nor are blocked by the
// machine's.
TEST(DeviceClaim, AScopeOfItsOwnIsApartFromTheMachines) {
    platform::setClaimScope("demo-1");
    EXPECT_EQ(platform::claimName("mouse"), "zorvik-updater-demo-1-mouse");
    const platform::DeviceClaim demo = platform::DeviceClaim::take("mouse");
    platform::setClaimScope("");
    ASSERT_TRUE(demo.held()) << demo.error();
    EXPECT_FALSE(platform::claimHeld("mouse"));
    const platform::DeviceClaim machine = platform::DeviceClaim::take("mouse");
    EXPECT_TRUE(machine.held()) << machine.error();
}

}  // namespace
