// The device claim's file in a folder every user shares: who holds it, what
// a second taker is told, and names planted there by someone else.
#include "platform/device_claim.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace {

// A folder of its own for each test, as ZORVIK_LOCK_DIR.
class ClaimTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "claim-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        if (const char* old = std::getenv("ZORVIK_LOCK_DIR")) previous_ = old;
        ::setenv("ZORVIK_LOCK_DIR", dir_.c_str(), 1);
    }
    void TearDown() override {
        for (const char* name :
             {"zorvik-updater-mouse.lock", "zorvik-updater-dongle.lock", "victim"})
            ::unlink((dir_ + "/" + name).c_str());
        ::rmdir(dir_.c_str());
        ::setenv("ZORVIK_LOCK_DIR", previous_.c_str(), 1);
    }
    std::string dir_;
    std::string previous_;
};

TEST_F(ClaimTest, OneHolderAtATimeEachTargetOnItsOwn) {
    EXPECT_EQ(platform::claimHolder("mouse"), std::nullopt);
    platform::DeviceClaim mouse = platform::DeviceClaim::take("mouse");
    ASSERT_TRUE(mouse.held()) << mouse.error();
    EXPECT_EQ(platform::claimHolder("mouse"), ::getpid());

    // Another open of the file, as another process would make.
    const platform::DeviceClaim second = platform::DeviceClaim::take("mouse");
    EXPECT_EQ(second.state(), platform::DeviceClaim::State::HeldElsewhere);
    EXPECT_EQ(second.holder(), ::getpid());
    EXPECT_TRUE(platform::DeviceClaim::take("dongle").held());

    // A moved claim is still the one claim.
    platform::DeviceClaim moved = std::move(mouse);
    EXPECT_FALSE(mouse.held());
    EXPECT_EQ(platform::claimHolder("mouse"), ::getpid());
    moved.release();
    EXPECT_EQ(platform::claimHolder("mouse"), std::nullopt);
    EXPECT_TRUE(platform::DeviceClaim::take("mouse").held());
}

// Another user must be able to take the claim after us, whatever our umask.
TEST_F(ClaimTest, TheFileIsOpenToEveryUser) {
    const mode_t previous = ::umask(077);
    const platform::DeviceClaim claim = platform::DeviceClaim::take("mouse");
    ::umask(previous);
    ASSERT_TRUE(claim.held()) << claim.error();
    struct stat st {};
    ASSERT_EQ(::stat(platform::claimPath("mouse").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666u);
}

// A name planted in the shared folder never makes us write elsewhere.
TEST_F(ClaimTest, PlantedNamesAreRefusedAndLeftAlone) {
    const std::string victim = dir_ + "/victim";
    std::ofstream(victim) << "keep";
    for (const auto& plant : {+[](const char*from, const char*to) { return ::symlink(from, to); },
                              +[](const char*from, const char*to) { return ::link(from, to); }}) {
        ASSERT_EQ(plant(victim.c_str(), platform::claimPath("mouse").c_str()), 0);
        const platform::DeviceClaim claim = platform::DeviceClaim::take("mouse");
        EXPECT_EQ(claim.state(), platform::DeviceClaim::State::Failed);
        EXPECT_NE(claim.error().find(platform::claimPath("mouse")), std::string::npos);
        EXPECT_EQ(platform::claimHolder("mouse"), std::nullopt);
        ::unlink(platform::claimPath("mouse").c_str());
    }
    std::ifstream in(victim);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "keep");
}

// A second updater may open the file in the moment its creator has linked it
// in place and not yet removed its temporary name: two links, for a moment.
TEST_F(ClaimTest, ACreatorsTemporaryNameDoesNotShutOutTheNextTaker) {
    const std::string temporary = dir_ + "/.zorvik-updater-mouse-creating";
    { std::ofstream(temporary) << ""; }
    ASSERT_EQ(::chmod(temporary.c_str(), 0666), 0);
    ASSERT_EQ(::link(temporary.c_str(), platform::claimPath("mouse").c_str()), 0);
    std::thread creator([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ::unlink(temporary.c_str());
    });
    platform::DeviceClaim claim = platform::DeviceClaim::take("mouse");
    creator.join();
    EXPECT_EQ(claim.state(), platform::DeviceClaim::State::Held) << claim.error();
    EXPECT_EQ(platform::claimHolder("mouse"), ::getpid());
}

}  // namespace
