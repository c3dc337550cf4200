// The lock on a device node, on a file of the test's own: who holds it as the
// kernel records it, that a holder which cannot write does not count, and
// that the kernel ends it with its holder.
#include "platform/node_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr uid_t kNobody = 65534;

class NodeFile {
public:
    explicit NodeFile(mode_t mode) {
        char name[] = "/tmp/zorvik-node-XXXXXX";
        const int fd = ::mkstemp(name);
        if (fd >= 0) ::close(fd);
        path_ = name;
        ::chmod(name, mode);
    }
    ~NodeFile() { ::unlink(path_.c_str()); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// A process that takes the lock the way `how` says and then waits, until
// the test kills it.
enum class How { ReadWrite, ReadOnly, HandedToChild };
struct Holder {
    pid_t pid = -1;
    ~Holder() {
        if (pid > 0) {
            ::kill(-pid, SIGKILL);  // with the child it handed the lock to
            ::waitpid(pid, nullptr, 0);
        }
    }
};

// Async-signal-safe calls only in the child.
bool startHolder(Holder& holder, const std::string& path, How how, uid_t uid) {
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) return false;
    const char* file = path.c_str();
    holder.pid = ::fork();
    if (holder.pid == 0) {
        ::setpgid(0, 0);  // the handed-to child dies with the group
        if (uid != ::getuid() && ::setresuid(uid, uid, uid) != 0) ::_exit(1);
        ::prctl(PR_SET_NAME, "\x1b[8mfwupd");
        const int fd = ::open(file, how == How::ReadOnly ? O_RDONLY : O_RDWR);
        char byte = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
        if (how == How::HandedToChild && byte == 'y') {
            if (::fork() == 0) {
                ::pause();
                ::_exit(0);
            }
            // Ready only once the taker's own descriptor is gone.
            ::close(fd);
        }
        [[maybe_unused]] const ssize_t w = ::write(ready[1], &byte, 1);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char byte = 0;
    const bool ok = ::read(ready[0], &byte, 1) == 1 && byte == 'y';
    ::close(ready[0]);
    return ok;
}

void killGroup(Holder& holder) {
    ::kill(-holder.pid, SIGKILL);
    ::waitpid(holder.pid, nullptr, 0);
    holder.pid = -1;
}

TEST(NodeLock, ASecondTakeIsRefusedAndNamesThisProcess) {
    const NodeFile node(0600);
    int error = -1;
    const int held = platform::lockNodeFile(node.path().c_str(), &error, nullptr);
    ASSERT_GE(held, 0);
    EXPECT_EQ(error, 0);

    std::optional<platform::ClaimHolder> holder;
    EXPECT_EQ(platform::lockNodeFile(node.path().c_str(), &error, &holder), -1);
    EXPECT_EQ(error, EWOULDBLOCK);
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->pid, ::getpid());
    EXPECT_EQ(holder->uid, ::getuid());

    ::close(held);
    const int again = platform::lockNodeFile(node.path().c_str(), &error, nullptr);
    EXPECT_GE(again, 0) << "closing the descriptor ends the lock";
    ::close(again);
}

struct HolderCase {
    const char* name;
    How how;
    bool otherUser;  // as nobody: root only
    mode_t mode;
    bool counts;  // the take is refused
    bool named;
};

const HolderCase kHolders[] = {
    {"WriterOfTheSameUser", How::ReadWrite, false, 0600, true, true},
    {"WriterOfAnotherUser", How::ReadWrite, true, 0666, true, true},
    // Nobody may open it for reading only: its lock shuts nobody out.
    {"ReaderWithoutWriteAccess", How::ReadOnly, true, 0644, false, false},
    // The taker closed its descriptor; a child of its holds the lock.
    {"HandedToAChild", How::HandedToChild, false, 0600, true, false},
};

class HolderTest : public ::testing::TestWithParam<HolderCase> {};

TEST_P(HolderTest, TheKernelsRecordDecidesWhoIsNamedAndWhetherItCounts) {
    const HolderCase& c = GetParam();
    if (c.otherUser && ::geteuid() != 0) GTEST_SKIP() << "needs root to run a holder as nobody";
    const NodeFile node(c.mode);
    Holder holder;
    ASSERT_TRUE(startHolder(holder, node.path(), c.how, c.otherUser ? kNobody : ::getuid()));

    int error = -1;
    std::optional<platform::ClaimHolder> named;
    const int fd = platform::lockNodeFile(node.path().c_str(), &error, &named);
    if (!c.counts) {
        EXPECT_GE(fd, 0);
        EXPECT_EQ(error, 0);
        if (fd >= 0) ::close(fd);
        return;
    }
    EXPECT_EQ(fd, -1);
    EXPECT_EQ(error, EWOULDBLOCK);
    ASSERT_EQ(named.has_value(), c.named);
    if (c.named) {
        EXPECT_EQ(named->pid, holder.pid) << "the pid the kernel recorded";
        EXPECT_EQ(named->uid, c.otherUser ? kNobody : ::getuid());
        EXPECT_EQ(named->program, "\x1b[8mfwupd");
        if (c.otherUser) {
            EXPECT_EQ(named->userText(), "nobody");
        }
    }

    killGroup(holder);  // kill -9 of every process that had it
    // A child handed the lock is not ours to reap: its end is awaited.
    int freed = -1;
    for (int waited = 0; freed < 0 && waited < 5000; ++waited) {
        freed = platform::lockNodeFile(node.path().c_str(), &error, nullptr);
        if (freed < 0) ::usleep(1000);
    }
    EXPECT_GE(freed, 0);
    if (freed >= 0) ::close(freed);
}

INSTANTIATE_TEST_SUITE_P(Holders, HolderTest, ::testing::ValuesIn(kHolders),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NodeLock, ANodeThatCannotBeOpenedForWritingIsNotLocked) {
    if (::geteuid() == 0) GTEST_SKIP() << "root opens every file for writing";
    const NodeFile node(0400);
    int error = 0;
    EXPECT_EQ(platform::lockNodeFile(node.path().c_str(), &error, nullptr), -1);
    EXPECT_EQ(error, EACCES);
}

}  // namespace
